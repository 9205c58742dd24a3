/*
 * Extends the game fixture with the ads and analytics kit, the game's service components and a
 * record of the log. SetUp registers component types first, since prefabs and Make depend on them.
 * A test then builds the kit, the facades or both, runs time forward and looks for lines in the
 * log.
 */
#pragma once

#include <string>
#include <vector>

#include "GameFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/Localization.hpp"
#include "engine/Prefab.hpp"
#include "engine/ui/Ui.hpp"
#include "foundation/Saves.hpp"
#include "kit/KitAnalytics.hpp"
#include "kit/SdkHost.hpp"
#include "kit/ads/AdsService.hpp"
#include "kit/ads/KitAds.hpp"
#include "services/AdsManager.hpp"
#include "services/AnalyticsManager.hpp"
#include "services/ServiceComponents.hpp"
#include "services/TimeModule.hpp"
#include "services/Timer.hpp"

// The game's services over the shipped kit, with every log line captured.
class ServicesFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::RegisterUiComponents(engine->registry);
        morvask::RegisterKitAnalyticsComponents(engine->registry);
        morvask::RegisterKitAdsComponents(engine->registry);
        game::RegisterServiceComponents(engine->registry);
        engine->log.echoToStderr = false;
        // The type is dropped, so errors and plain messages look alike in log. Subscribing before
        // the table is loaded captures that step's lines too.
        logSub = engine->log.logMessageReceived.Subscribe(
            [this](const std::string& message, const std::string&, engine::LogType) {
                log.push_back(message);
            });
        engine->Module<engine::Localization>().LoadTable("Localization");
    }
    void TearDown() override {
        // Released first, so that lines logged during the base teardown no longer reach this
        // object.
        logSub.Reset();
        GameFixture::TearDown();
    }

    template <class T>
    T& Make(const std::string& name) {
        return *engine->CreateObject(name).AddComponent<T>();
    }
    // Runs no frame itself, unlike MakeFacades, so a test can still change settings before the
    // first one.
    morvask::AdsService& MakeKit() {
        engine::Prefab::Instantiate(*engine, "Morvask/MorvaskAnalytics");
        engine::GameObject& ads = engine::Prefab::Instantiate(*engine, "Morvask/MorvaskAds");
        engine->application.internetReachable = true;
        return *ads.GetComponent<morvask::AdsService>();
    }
    // The facades and the ticker as the boot scene has them.
    game::AdsManager& MakeFacades() {
        Make<game::TimeModule>("TimeModule");
        Make<game::AnalyticsManager>("Analytics");
        game::AdsManager& ads = Make<game::AdsManager>("Ads");
        Frames(1);
        return ads;
    }
    // Counts lines and not occurrences: a line holding the text twice adds one.
    int CountLog(const std::string& text) const {
        int n = 0;
        for (const auto& line : log)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    void Run(double seconds) { engine->RunFor(seconds); }

    std::vector<std::string> log;
    engine::Subscription logSub;
};
