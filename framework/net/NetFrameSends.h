#pragma once
// Makes one frame of the main thread one send batch: frames the scripts send between the start
// of a frame and its end-of-frame phase leave together, one write per connection, when that phase
// comes. Sends outside that span (between frames, later in the end-of-frame phase) leave at once.
#include "engine/core/Engine.h"

namespace bv::fw {

class NetFrameSends : public EngineExtension {
public:
    explicit NetFrameSends(Engine&) {}
    ~NetFrameSends() override;
    void onPhase(FramePhase phase) override;

private:
    bool m_Open = false;  // made mid-frame: the first frame start opens
};

}  // namespace bv::fw
