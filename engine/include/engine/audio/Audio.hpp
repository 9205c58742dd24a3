/*
 * Pulls in the mixer, module and source headers and declares the audio component registration.
 */
#pragma once

#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioModule.hpp"
#include "engine/audio/AudioSource.hpp"

namespace engine {

class ComponentRegistry;

// "AudioSource".
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace engine
