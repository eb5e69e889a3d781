#pragma once
// Every tween of one engine, advanced once per frame after Update. Tweens sit in one array in
// creation order so the frame loop walks memory in order; handles find them through a slot table
// that survives compaction. A tween whose owner object is destroyed is killed before anything is
// written, so nothing is ever called on a dead object.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tweening/TweenState.h"

namespace bv {

class TweenEngine : public EngineExtension {
public:
    explicit TweenEngine(Engine& engine);
    TweenEngine();  // a free-standing engine, stepped by hand (benchmarks)
    ~TweenEngine() override;

    // The tween engine of the current engine.
    static TweenEngine& Current();

    void onPhase(FramePhase phase) override;

    // Advances every playing top-level tween by the scaled or unscaled step.
    void Update(float deltaTime, float unscaledDeltaTime);

    // --- creation (used by the factories in Tweens) ---
    TweenId Create(TweenKind kind, TweenTarget target, uint8_t dims, float duration);
    TweenState* State(TweenId id);
    const TweenState* State(TweenId id) const;
    TweenCold* Cold(TweenId id);
    bool IsAlive(TweenId id) const { return State(id) != nullptr; }

    // --- settings (ignored on dead tweens) ---
    void SetEase(TweenId id, Ease ease);
    void SetEase(TweenId id, Ease ease, float overshootOrAmplitude, float period);
    void SetLoops(TweenId id, int loops, LoopType type);
    void SetDelay(TweenId id, float delay);
    void SetCallback(TweenId id, TweenCallback which, std::function<void()> fn);
    void SetOwner(TweenId id, const Object* owner);

    // --- control ---
    void Play(TweenId id);
    void Pause(TweenId id);
    void TogglePause(TweenId id);
    void PlayBackwards(TweenId id);
    void PlayForward(TweenId id);
    void Rewind(TweenId id, bool includeDelay = true);
    void Restart(TweenId id, bool includeDelay = true, float newDelay = -1.0f);
    void Goto(TweenId id, float to, bool andPlay = false);
    void Complete(TweenId id);
    void Kill(TweenId id, bool complete = false);
    void KillAll();
    // Kills every tween whose owner is obj.
    int KillTweensOf(const Object* obj);

    // --- queries (0 / false on dead tweens) ---
    float Position(TweenId id) const;
    float Elapsed(TweenId id, bool includeLoops = true) const;
    float ElapsedPercentage(TweenId id, bool includeLoops = true) const;
    float Duration(TweenId id, bool includeLoops = true) const;
    int CompletedLoops(TweenId id) const;
    bool IsPlaying(TweenId id) const;
    bool IsComplete(TweenId id) const;
    bool IsBackwards(TweenId id) const;

    // --- sequences ---
    void Append(TweenId seq, TweenId child);
    void Join(TweenId seq, TweenId child);
    void Insert(TweenId seq, float time, TweenId child);
    void Prepend(TweenId seq, TweenId child);
    void AppendInterval(TweenId seq, float interval);
    void PrependInterval(TweenId seq, float interval);

    size_t AliveCount() const;
    size_t StoredCount() const { return m_States.size(); }

    // Seed of the text scrambler, so scrambled text is reproducible in tests.
    void SetRandomSeed(uint32_t seed) { m_Random = seed ? seed : 1; }
    uint32_t NextRandom();

private:
    struct Slot {
        uint32_t generation = 1;
        uint32_t dense = 0;
        bool used = false;
        TweenCold cold;
    };

    int32_t denseOf(TweenId id) const;
    TweenState& at(int32_t dense) { return m_States[static_cast<size_t>(dense)]; }
    TweenCold& coldOf(int32_t dense) { return m_Slots[at(dense).slot].cold; }
    TweenId idOf(int32_t dense) const;
    bool aliveAt(int32_t dense) const;
    bool ownerAlive(int32_t dense);

    void advance(int32_t dense, float dt);
    void advanceSlow(int32_t dense, float dt);
    void startUp(int32_t dense);
    void fixSettings(int32_t dense);
    // Writes the value for the current loop and position; false when the tween died meanwhile.
    bool writeValue(int32_t dense);
    void writeValues(int32_t dense, float k);
    void writeText(int32_t dense, float k);
    void renderSequence(int32_t dense);
    void renderSpan(int32_t dense, float from, float to);
    void sendChild(int32_t childDense, float time);
    void jump(int32_t dense, int completed, float position);
    void fire(int32_t dense, TweenCallback which);
    bool has(int32_t dense, TweenCallback which) { return (at(dense).callbacks >> static_cast<int>(which)) & 1u; }
    void killAt(int32_t dense);
    void flushKills();
    void compact();
    float legFraction(const TweenState& s) const;

    Engine* m_Engine = nullptr;
    std::vector<TweenState> m_States;  // creation order
    // A deque so that a setter or callback running from a slot stays put while tweens are created.
    std::deque<Slot> m_Slots;  // slot 0 is never used: a zero TweenId is null
    std::vector<uint32_t> m_FreeSlots;
    std::vector<uint32_t> m_PendingKills;  // slots whose kill callback waits for the end of Update
    bool m_Updating = false;
    bool m_NeedsCompact = false;
    uint32_t m_Random = 0x9e3779b9u;
};

}  // namespace bv
