#pragma once

#include <cstdint>
#include <vector>

#include "engine/Camera.hpp"
#include "engine/Engine.hpp"

namespace engine {

class CameraBrain;

// A place the camera may look from. The live view is the enabled one with the highest priority;
// ties go to the one enabled last.
class VirtualCamera : public Component {
  public:
    RR_COMPONENT(VirtualCamera)

    int Priority() const { return priority_; }
    void SetPriority(int priority) { priority_ = priority; }
    float orthographicSize = 0;  // 0 leaves the camera's own size alone

    void Serialize(Archive& a) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class CameraBrain;
    int priority_ = 10;
    uint64_t activation_ = 0;
};

// Moves its own object to the live view, blending over `defaultBlend` seconds (ease in and out)
// whenever the live view changes; a new blend starts from wherever the last one had got to. Put
// the camera on a child: offsets of the child (a shake) are never overwritten.
class CameraBrain : public Component {
  public:
    RR_COMPONENT(CameraBrain)

    float defaultBlend = 2.0f;  // seconds; 0 cuts
    bool unscaledTime = false;

    VirtualCamera* LiveView() const { return live_.Get(); }
    bool IsBlending() const { return blending_; }
    // The camera under the rig, if any.
    Camera* OutputCamera() const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Jumps to the live view now, ending any blend.
    void Snap();

    void Serialize(Archive& a) override;

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    VirtualCamera* FindLive() const;
    void Apply(Vec3 position, float size);

    Handle<VirtualCamera> live_;
    bool blending_ = false;
    double blendTime_ = 0;
    Vec3 fromPosition_{};
    float fromSize_ = 0;
};

void RegisterCameraRigComponents(ComponentRegistry& registry);

}  // namespace engine
