/*
 * Builds skeleton data from JSON and answers lookups by name on it. FromJson reads slots first,
 * since skins and attachment keys are checked against the slot names, and sorts events and keys by
 * time, which playback relies on. The result is handed out as shared and const, so several
 * skeletons can use it at once. Lookups report a missing name as null or -1 and leave the reaction
 * to the caller.
 */
#include "engine/anim/SkeletonData.hpp"

#include <algorithm>
#include <filesystem>

#include "anim/DataReader.hpp"

namespace engine {

using anim_detail::DataReader;
using anim_detail::Indexed;

// The index found here is also the index into a Skeleton's attachment list, so slot order must not
// change once the data is in use.
int SkeletonData::FindSlot(const std::string& slot) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == slot) return int(i);
    return -1;
}

std::shared_ptr<const Skin> SkeletonData::FindSkin(const std::string& skin) const {
    auto it = skins.find(skin);
    return it == skins.end() ? nullptr : it->second;
}

// The skins map keeps ownership; the pointer is good only while this data lives.
const Skin* SkeletonData::DefaultSkin() const {
    auto it = skins.find("default");
    return it == skins.end() ? nullptr : it->second.get();
}

// Points into the map, so a holder must also keep the SkeletonData alive. TrackEntry does this by
// storing the shared data next to the animation.
const SkeletonAnimationData* SkeletonData::FindAnimation(const std::string& animation) const {
    auto it = animations.find(animation);
    return it == animations.end() ? nullptr : &it->second;
}

// The last key at or before the time wins: with keys "a" at 0 and "b" at 0.5, time 0.4 gives "a"
// and 0.5 gives "b". Null means no key has been reached yet, which differs from a key with an
// empty name.
const std::string* SkeletonAnimationData::AttachmentAt(const std::string& slot, float time) const {
    const std::string* shown = nullptr;
    for (const SkeletonAttachmentKey& k : attachments) {
        if (k.time > time) break;
        if (k.slot == slot) shown = &k.attachment;
    }
    return shown;
}

std::shared_ptr<const SkeletonData> SkeletonData::FromJson(const Json& node,
                                                           const std::string& file) {
    auto d = std::make_shared<SkeletonData>();
    d->file = file;
    // The name is the file name without folder and last extension: "chars/hero.json" becomes
    // "hero". Log messages use it to identify the skeleton.
    d->name = std::filesystem::path(file).stem().string();
    const DataReader r(node, file, d->name);
    r.Only({"slots", "skins", "animations"});

    if (r.Has("slots")) {
        const Json& list = r.Array("slots");
        for (size_t i = 0; i < list.size(); ++i) {
            const DataReader s = r.Child(list[i], Indexed("slots", i));
            s.Only({"name", "attachment"});
            // A missing attachment becomes an empty name, and the setup pose then leaves the slot
            // empty under every skin.
            SkeletonSlotData slot{s.NonEmptyString("name"), s.String("attachment", "")};
            // FindSlot returns the first match, so a second slot of the same name could never be
            // reached.
            if (d->FindSlot(slot.name) >= 0)
                s.Fail("name", "slot \"" + slot.name + "\" is declared twice");
            d->slots.push_back(std::move(slot));
        }
    }

    if (r.Has("skins")) {
        const Json& skins = r.Object("skins");
        for (auto it = skins.begin(); it != skins.end(); ++it) {
            const DataReader s = r.Named(it.value(), "skins." + it.key(), "skin " + it.key());
            auto skin = std::make_shared<Skin>(it.key());
            // Each member of a skin maps a slot name to the attachment it shows there.
            for (auto e = it.value().begin(); e != it.value().end(); ++e) {
                if (d->FindSlot(e.key()) < 0) s.Fail(e.key(), "no slot \"" + e.key() + "\"");
                skin->SetAttachment(e.key(), s.NonEmptyString(e.key().c_str()));
            }
            d->skins[it.key()] = std::move(skin);
        }
    }

    if (r.Has("animations")) {
        const Json& animations = r.Object("animations");
        for (auto it = animations.begin(); it != animations.end(); ++it) {
            const DataReader a =
                r.Named(it.value(), "animations." + it.key(), "animation " + it.key());
            a.Only({"duration", "events", "attachments"});
            SkeletonAnimationData anim;
            anim.name = it.key();
            anim.duration = a.Number("duration");
            // Zero is accepted; TrackEntry::AnimationTime returns 0 for such an animation instead
            // of dividing by its duration.
            if (anim.duration < 0) a.Fail("duration", "must not be negative");
            if (a.Has("events")) {
                const Json& events = a.Array("events");
                for (size_t i = 0; i < events.size(); ++i) {
                    const DataReader e = a.Child(events[i], Indexed("events", i));
                    e.Only({"name", "time", "int", "float", "string"});
                    SkeletonEventData ev;
                    ev.name = e.NonEmptyString("name");
                    ev.time = e.Number("time");
                    // Both ends are allowed: in a 2 s animation an event at 2.0 passes and one at
                    // 2.1 does not. An event right at the end is raised before the completion.
                    if (ev.time < 0 || ev.time > anim.duration)
                        e.Fail("time", "must lie within the animation's duration");
                    ev.intValue = e.Integer("int", 0);
                    ev.floatValue = e.Number("float", 0);
                    ev.stringValue = e.String("string", "");
                    anim.events.push_back(std::move(ev));
                }
                // Events are raised in list order within a loop, so they must be in time order.
                // The stable sort keeps the file's order for events at the same time.
                std::stable_sort(anim.events.begin(), anim.events.end(),
                                 [](const SkeletonEventData& x, const SkeletonEventData& y) {
                                     return x.time < y.time;
                                 });
            }
            if (a.Has("attachments")) {
                const Json& keys = a.Array("attachments");
                for (size_t i = 0; i < keys.size(); ++i) {
                    const DataReader k = a.Child(keys[i], Indexed("attachments", i));
                    k.Only({"time", "slot", "name"});
                    // Without a time the key applies from the start, and without a name it clears
                    // the slot.
                    SkeletonAttachmentKey key{k.Number("time", 0), k.NonEmptyString("slot"),
                                              k.String("name", "")};
                    if (key.time < 0 || key.time > anim.duration)
                        k.Fail("time", "must lie within the animation's duration");
                    if (d->FindSlot(key.slot) < 0) k.Fail("slot", "no slot \"" + key.slot + "\"");
                    anim.attachments.push_back(std::move(key));
                }
                // AttachmentAt stops at the first key beyond the asked time, so unsorted keys
                // would be missed. Of two keys for one slot at the same time, the one later in the
                // file wins, which needs the stable sort.
                std::stable_sort(anim.attachments.begin(), anim.attachments.end(),
                                 [](const SkeletonAttachmentKey& x,
                                    const SkeletonAttachmentKey& y) { return x.time < y.time; });
            }
            d->animations.emplace(it.key(), std::move(anim));
        }
    }
    return d;
}

}  // namespace engine
