/*
 * Registers AudioSource under the type name "AudioSource".
 */
#include "engine/audio/Audio.hpp"

#include "engine/Engine.hpp"

namespace engine {

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource");
}

}  // namespace engine
