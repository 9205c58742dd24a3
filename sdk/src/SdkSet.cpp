#include "sdk/SdkSet.hpp"

namespace sdk {

SdkSet::SdkSet(SdkEnvironment& env)
    : ads_(env),
      appMetrica_(env),
      firebase_(env),
      facebook_(env),
      tenjin_(env, &ads_),
      store_(env) {}

SdkStandIn* SdkSet::Find(std::string_view name) {
    SdkStandIn* all[] = {&ads_, &appMetrica_, &firebase_, &facebook_, &tenjin_, &store_};
    for (SdkStandIn* s : all) {
        if (s->Name() == name) return s;
    }
    return nullptr;
}

std::vector<std::string> SdkSet::Names() const {
    return {ads_.Name(),      appMetrica_.Name(), firebase_.Name(),
            facebook_.Name(), tenjin_.Name(),     store_.Name()};
}

bool SdkSet::Set(std::string_view name, std::string_view setting, std::string_view value,
                 std::string& error) {
    SdkStandIn* standIn = Find(name);
    if (!standIn) {
        error = "no sdk '" + std::string(name) + "'; there are:";
        for (const std::string& n : Names()) error += " " + n;
        return false;
    }
    return standIn->Set(setting, value, error);
}

}  // namespace sdk
