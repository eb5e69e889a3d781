/*
 * Uses m_Open to pair SendBatch::Begin with one End: repeated phases change nothing, and
 * destruction in mid-frame still ends the batch.
 */
#include "framework/net/NetFrameSends.h"

#include "framework/net/SendBatch.h"

namespace bv::fw {

NetFrameSends::~NetFrameSends() {
    if (m_Open) SendBatch::End();
}

void NetFrameSends::onPhase(FramePhase phase) {
    if (phase == FramePhase::FrameStart && !m_Open) {
        SendBatch::Begin();
        m_Open = true;
    } else if (phase == FramePhase::EndOfFrame && m_Open) {
        m_Open = false;
        SendBatch::End();
    }
}

}  // namespace bv::fw
