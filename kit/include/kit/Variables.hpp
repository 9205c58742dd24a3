#pragma once

namespace morvask {

// Constants of the kit's editor tools.
struct Variables {
    static constexpr const char* PATH_TO_MKSETTINGS = "Assets/Resources/Morvask/MKSettings.asset";
    static constexpr const char* OPEN_WINDOW_ON_START_KEY = "MKWindowOpenOnStart";
};

}  // namespace morvask
