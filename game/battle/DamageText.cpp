/*
 * Runs one coin number from activation to release. OnEnable reads the value and the crit flag, so
 * both must be set before the object is activated; it then starts the growth and books Disable,
 * which shrinks the number before giving it back. Update lets it drift upward meanwhile.
 */
#include "battle/DamageText.hpp"

#include "engine/Engine.hpp"
#include "foundation/FormatDigits.hpp"

namespace game {

void DamageText::Serialize(engine::Archive& a) {
    a("_count", _count);
    a("_critIcon", _critIcon);
    a("_speed", _speed);
    if (!a.Loading()) {
        a("_value", _value);
        a("_active", _active);
        a("_isCrit", _isCrit);
    }
}

void DamageText::OnEnable() {
    engine::Text* label = _count.Get();
    if (_isCrit) {
        if (label)
            engine::TweenColor([label] { return label->color; },
                               [label](engine::Color c) { label->color = c; }, {1, 0, 0, 1}, 0.4f,
                               label);
        if (_critIcon) _critIcon->SetActive(true);
    } else {
        if (_critIcon) _critIcon->SetActive(false);
        if (label) label->color = {1, 1, 1, 1};
    }
    // Growth takes 0.2 s and the punch 0.15 s, so both are over before Disable starts shrinking at
    // 0.5 s.
    gameObject().transform.localScale = {0, 0, 0};
    engine::Sequence& grow = engine::CreateSequence(&gameObject());
    grow.Append(engine::TweenScale(gameObject(), {1, 1, 1}, 0.2f));
    grow.Append(engine::TweenPunchScale(gameObject(), {0.3f, 0.3f, 0.3f}, 0.15f, 10, 1));
    if (label) label->text = "+" + FormatDigits::Format(_value);
    _speed = engine().random.Range(0.02f, 0.08f);
    _active = true;
    Invoke("Disable", 0.5f, [this] { Disable(); });
}

void DamageText::Update() {
    // With a speed of 0.05 and a frame of 0.02 s, k is 0.001 and the number rises by 0.01.
    const float k = engine::Mathf::Clamp01(_speed * engine().time.deltaTime);
    transform().localPosition.y += 10 * k;
}

void DamageText::Disable() {
    engine::TweenScale(gameObject(), {0, 0, 0}, 0.2f).OnComplete([this] {
        // Cleared only after the shrink, so the pool can't reuse a number that is still closing.
        _active = false;
        gameObject().SetActive(false);
        engine().Module<engine::TweenModule>().KillTweensOf(gameObject());
    });
}

}  // namespace game
