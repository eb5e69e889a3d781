-- The game server's messages: the text of game/server/game.proto (a test keeps the two equal),
-- compiled at start by protoc and used through pb.
return [==[
// The sample game's messages. Every frame carries one of these as its payload, named by the frame's
// rpc (the Rpc values). The scripts load this same text (Game/Net/GameProto.lua) with protoc.
syntax = "proto3";
package game;

enum Rpc {
  RPC_NONE = 0;
  RPC_LOGIN = 1001;         // LoginRequest; answered by RPC_LOGIN_REPLY
  RPC_LOGIN_REPLY = 1002;   // LoginReply
  RPC_ECHO = 1003;          // Echo; answered by RPC_ECHO_REPLY with the same message
  RPC_ECHO_REPLY = 1004;    // Echo
  RPC_JOIN_ROOM = 1101;     // JoinRoom; everyone in the room gets RPC_ROOM_STATE
  RPC_ROOM_STATE = 1102;    // RoomState
  RPC_ROOM_SAY = 1103;      // RoomSay; everyone in the room gets RPC_ROOM_MESSAGE
  RPC_ROOM_MESSAGE = 1104;  // RoomMessage
  RPC_LEAVE_ROOM = 1105;    // no payload; the others get RPC_ROOM_STATE
  RPC_PUSH = 2001;          // Push, every few seconds after login
  RPC_FAULT = 9001;         // Fault; only a server started with --faults obeys it
  RPC_ERROR = 9999;         // Error
}

message LoginRequest {
  string account = 1;   // 1 to 32 letters, digits, '_' or '-'
  string device = 2;
  uint32 version = 3;
}

message LoginReply {
  bool ok = 1;
  uint32 player_id = 2;
  string nickname = 3;
  string error = 4;
  int64 server_time = 5;   // milliseconds since the epoch
  uint32 push_millis = 6;  // the push period
}

message Echo {
  uint32 seq = 1;
  bytes data = 2;
}

message JoinRoom {
  string room = 1;
}

message Member {
  uint32 player_id = 1;
  string nickname = 2;
}

message RoomState {
  string room = 1;
  repeated Member members = 2;
  uint32 joined = 3;  // player id that just joined, 0 when none
  uint32 left = 4;    // player id that just left, 0 when none
}

message RoomSay {
  string text = 1;
}

message RoomMessage {
  string room = 1;
  uint32 from = 2;
  string nickname = 3;
  string text = 4;
}

message Push {
  uint32 seq = 1;
  int64 server_time = 2;
  uint32 online = 3;
  string text = 4;
}

// Misbehaviour on request, for testing clients against broken peers.
message Fault {
  enum Kind {
    KIND_NONE = 0;
    KIND_SPLIT_BYTES = 1;      // the RPC_ECHO_REPLY of data, one byte per write
    KIND_TWO_FRAMES = 2;       // two RPC_ECHO_REPLY frames (seq 1 and 2) in one write
    KIND_CLOSE_MID_FRAME = 3;  // half an RPC_ECHO_REPLY frame, then close
    KIND_SHORT_LENGTH = 4;     // a frame whose length is below 3
    KIND_CORRUPT_DEFLATE = 5;  // a compressed frame that does not inflate
    KIND_OVERSIZED = 6;        // a frame inflating to `size` bytes
    KIND_UNCOMPRESSED = 7;     // the RPC_ECHO_REPLY of data with the compression flag 0
    KIND_CLOSE = 8;            // close the connection
    KIND_RESET = 9;            // reset the connection
  }
  Kind kind = 1;
  bytes data = 2;
  uint32 size = 3;
}

message Error {
  uint32 rpc = 1;
  string message = 2;
}
]==]
