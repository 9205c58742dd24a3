#pragma once

// The keys of the guided phase: a test about something else stores them all to start free.
inline constexpr const char* kTutorDoneKeys[] = {
    "tutor_completed",           "tutor_open_barrack",
    "tutor_buy_barrack",         "tutor_open_barrack_upgrade",
    "tutor_upgrade_barrack",     "tutor_open_upgrades",
    "tutor_buy_upgrades",        "tutor_open_equipment",
    "tutor_open_equipment_item", "tutor_equip_item"};
