/*
 * Moves a value from where it stood at startup to a fixed end, through a getter and a setter.
 */
#include "engine/Tween.hpp"

namespace engine {

namespace {
// Not clamped, so an ease above 1 overshoots: 0 to 10 at 1.1 gives 11.
float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec2 Mix(Vec2 a, Vec2 b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)};
}
Vec3 Mix(Vec3 a, Vec3 b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t)};
}
Color Mix(Color a, Color b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
}  // namespace

template <class T>
ValueTween<T>::ValueTween(Getter get, Setter set, T end, float duration, Object* target)
    : Tween(duration, target), get_(std::move(get)), set_(std::move(set)), end_(end) {}

template <class T>
void ValueTween<T>::Startup() {
    if (get_ && TargetsAlive()) start_ = get_();
}

// A zero duration counts as finished. From 10 to 20, an eased 0.25 sets 12.5.
template <class T>
void ValueTween<T>::Render(double local, int64_t) {
    if (!set_ || !TargetsAlive()) return;
    const float e = Eased(duration_ > 0 ? float(local / duration_) : 1.0f);
    // Exact ends, so a finished tween leaves exactly its end value.
    if (e == 1.0f)
        set_(end_);
    else if (e == 0.0f)
        set_(start_);
    else
        set_(Mix(start_, end_, e));
}

// The template bodies live here, so a new value type needs its own line.
template class ValueTween<float>;
template class ValueTween<Vec2>;
template class ValueTween<Vec3>;
template class ValueTween<Color>;

}  // namespace engine
