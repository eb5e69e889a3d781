#pragma once
// Loopback ports for fixtures: a port just bound and released, so nothing listens on it.
namespace bv::test {

// Throws std::runtime_error when no port can be bound.
int FreeLoopbackPort();

}  // namespace bv::test
