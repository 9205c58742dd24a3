#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Engine.hpp"

namespace game {

// The pieces of one level scene that its components reach — the battle manager, the wallets, the
// camera, the panels, the pools — found once when the level loads. A level scene holds exactly one;
// a level that lacks a required piece fails its load with one error naming the piece, so no
// component meets a missing piece in the middle of a battle.
//
// Which pieces a level must have is registered once per process (`Require`), from the top of the
// game, so this floor needs to know none of their types.
class LevelContext : public engine::Component {
  public:
    RR_COMPONENT(LevelContext)

    template <class T>
    static void Require(const char* name) {
        Require(typeid(T), name, [](const engine::GameObject& object) -> engine::Component* {
            return object.GetComponent<T>();
        });
    }

    // Authored data every level relies on (a catalogue, a table): `load` parses and checks it, and
    // throws engine::ContentError on bad data, which fails the level's load.
    static void RequireContent(void (*load)(engine::Engine&));

    // Finds the scene's context and its pieces, and loads the required content; throws
    // `engine::ContentError` naming `file`, the context and the first missing piece. Called by the
    // level loader before anything wakes.
    static LevelContext& Resolve(engine::Scene& scene, const std::string& file);

    // The context of the scene `c` lives in; null outside a resolved level (the boot scene, a test
    // scene built by hand).
    static LevelContext* Of(const engine::Component& c);
    // The context of the active scene; null when it is not a resolved level.
    static LevelContext* Active();

    // A required piece; present for as long as the level is, by the check at load.
    template <class T>
    T& Piece() const {
        return static_cast<T&>(PieceOf(typeid(T)));
    }

  private:
    // The piece on one object, or null.
    using Finder = engine::Component* (*)(const engine::GameObject& object);
    struct Requirement {
        const std::type_info* type;
        std::string name;
        Finder find;
    };
    struct Found {
        const std::type_info* type;
        engine::Handle<engine::Component> piece;
    };
    static void Require(const std::type_info& type, const char* name, Finder find);
    static std::vector<Requirement>& Requirements();
    static std::vector<void (*)(engine::Engine&)>& ContentLoads();
    engine::Component& PieceOf(const std::type_info& type) const;

    engine::Scene* scene_ = nullptr;
    std::vector<Found> pieces_;
};

}  // namespace game
