/*
 * Routes events, ad revenue and purchases to analytics providers, and keeps a table of controllers
 * by class. Awake sets up providers and then controllers; Start reads the logging setting and runs
 * the providers' second stage. A send is delivered at once while nothing waits and the frame has
 * budget left. Otherwise its arguments are copied into a queue, which Update drains in order and
 * which pause, quit and destruction empty without regard to the budget. Both paths end in the same
 * Deliver methods, which pick one provider, call it through Guarded and log the result.
 */
#include "kit/analytics/AnalyticsService.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "Guarded.hpp"
#include "SceneSingleton.hpp"
#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "kit/MorvaskSettings.hpp"

namespace morvask {

namespace {

const char* Result(bool ok) {
    return ok ? "SUCCESS" : "FAILED";
}

// Lists keys only, so the values stay out of the log: {a: 1, b: 2} gives "a, b".
std::string KeysText(const AnalyticsDictionary& values) {
    std::string out;
    for (const auto& [key, value] : values) {
        if (!out.empty()) out += ", ";
        out += key;
    }
    return out;
}

}  // namespace

// Demangles a typeid name and drops its namespaces: "N7morvask16AnalyticsServiceE" becomes
// "morvask::AnalyticsService" and then "AnalyticsService". If demangling fails, the mangled name
// is used instead. The ABI call allocates its result with malloc, hence std::free as the deleter.
std::string ShortTypeName(const char* mangledName) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangledName;
    if (const size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

// Registered, not initialised: that waits for its Awake.
AnalyticsService* AnalyticsService::Instance() {
    return RegisteredInstance<AnalyticsService>([](AnalyticsService&) {});
}

// A component that does not get the instance slot is not initialised here, and while that holds
// its Start and OnDestroy return early.
void AnalyticsService::Awake() {
    if (ClaimInstance(*this)) Initialize();
}

// May run before Awake, through GetAnalyticsController; the flag then makes Awake's call a no-op.
// Providers are prepared first, so they have been through InitializeOnAwake by the time a
// controller's Initialize gets this service.
void AnalyticsService::Initialize() {
    if (isInitialized) return;
    controllersDictionary.clear();
    controllersDictionary.reserve(controllers.size());
    stringBuilder.clear();
    ForEachProvider([](AnalyticsProvider& provider) { provider.InitializeOnAwake(); });
    for (const auto& handle : controllers) {
        AnalyticsController* controller = handle.Get();
        if (!controller) continue;
        // The key is the object's own class, so a lookup by a base class does not find it.
        const std::type_index type(typeid(*controller));
        // Tested before Initialize, so a duplicate is neither set up nor stored. The first one in
        // the list wins.
        if (controllersDictionary.count(type)) {
            engine::Debug::LogError("AnalyticsService has two controllers of class " +
                                    ShortTypeName(typeid(*controller).name()) +
                                    "; the later one is not used");
            continue;
        }
        controller->Initialize(*this);
        controllersDictionary.emplace(type, handle);
    }
    isInitialized = true;
}

void AnalyticsService::Start() {
    if (!isInitialized) return;
    const auto settings = MorvaskSettings::Load(engine());
    if (!settings) engine::Debug::LogError(MorvaskSettings::kNotFoundError);
    // Missing settings switch logging off but do not keep the providers from their second stage.
    isLogging = settings && settings->isAnalyticsServiceLogging;
    ForEachProvider([](AnalyticsProvider& provider) { provider.InitializeOnStart(); });
}

// Waiting sends go out first because Deinitialize may leave a provider unable to send. An object
// that was never initialised has nothing to undo here.
void AnalyticsService::OnDestroy() {
    if (!isInitialized) return;
    // The providers are still there: their children go after this object.
    Flush();
    // If another live service holds the slot, the providers are left running and only this
    // object's queue is flushed. An empty slot, or one that holds this object, lets the shutdown
    // proceed.
    const auto& slot = engine().InstanceSlot<AnalyticsService>();
    // The slot's handle is already cleared when this object dies; compare by address.
    if (slot.Get() != nullptr && slot.Get() != this) return;
    ForEachProvider([](AnalyticsProvider& provider) { provider.Deinitialize(); });
}

AnalyticsProviderMap AnalyticsService::Providers() const {
    return analyticsProviders;
}

// Initialises on demand, so a caller need not wait for Awake. A controller that has since been
// destroyed is treated like an unknown class: an error is logged and null returned.
AnalyticsController* AnalyticsService::GetAnalyticsController(std::type_index type) {
    Initialize();
    if (auto it = controllersDictionary.find(type); it != controllersDictionary.end() && it->second)
        return it->second.Get();
    engine::Debug::LogError("Unknown controller type " + ShortTypeName(type.name()));
    return nullptr;
}

// Looks for an entry with exactly this key, unlike Find, which also accepts part of a combined
// type. The output is written in both cases and is null on a miss.
bool AnalyticsService::TryGetProvider(AnalyticsProviderType type,
                                      AnalyticsProvider*& provider) const {
    engine::Handle<AnalyticsProvider> handle;
    provider = analyticsProviders.TryGetValue(type, handle) ? handle.Get() : nullptr;
    return provider != nullptr;
}

// Joins name and value with SEPARATOR, or returns the name alone when the value is empty. The
// member buffer is reused between calls, and the caller gets a copy that the next call cannot
// change.
std::string AnalyticsService::ConcatEventName(const std::string& eventName,
                                              const std::string& value) {
    if (value.empty()) return eventName;
    stringBuilder.clear();
    stringBuilder.append(eventName).append(SEPARATOR).append(value);
    return stringBuilder;
}

// Returns the first live provider in map order whose flags all lie within the wanted ones. A
// combined type therefore reaches one provider, not each one it names.
AnalyticsProvider* AnalyticsService::Find(AnalyticsProviderType providerType) const {
    const int wanted = int(providerType);
    for (const auto& [type, provider] : analyticsProviders) {
        // With wanted 6 (binary 110), key 2 leaves 2 & ~6 = 0 and fits, while key 8 leaves 8 and
        // is skipped.
        if ((int(type) & ~wanted) != 0) continue;
        // An entry whose provider was destroyed cannot answer; the next one may.
        if (provider) return provider.Get();
    }
    return nullptr;
}

// Skips entries whose provider is gone, so visitors can rely on a live reference.
template <class Visit>
void AnalyticsService::ForEachProvider(Visit&& visit) const {
    for (const auto& [type, provider] : analyticsProviders)
        if (AnalyticsProvider* p = provider.Get()) visit(*p);
}

// Needs a non-null provider; the Deliver methods return before this when Find gives none. The
// reason may be null, and the message then ends with the event name.
template <class Send>
bool AnalyticsService::Dispatch(AnalyticsProvider* provider, const std::string& eventName,
                                Send&& send) {
    return Guarded(
        false, [&] { return send(*provider); },
        [&](const char* reason) {
            return "Analytics provider " + std::string(provider->TypeName()) + " failed to send " +
                   eventName + (reason ? std::string(": ") + reason : "");
        });
}

// ---- sends: now, or behind the frame's budget ----------------------------------------------

bool AnalyticsService::BudgetLeft() {
    // The count restarts on the first query in a new frame, so no per-frame reset is needed
    // elsewhere.
    const std::int64_t frame = engine().time.frameCount;
    if (frame != budgetFrame) {
        budgetFrame = frame;
        sentThisFrame = 0;
    }
    return sentThisFrame < kSendsPerFrame;
}

// Refuses while anything waits, even with budget left, so a new send cannot overtake older ones. A
// true result has already used one unit of the budget, so call it once per send and deliver right
// after.
bool AnalyticsService::Admit() {
    if (!queued.empty() || !BudgetLeft()) return false;
    ++sentThisFrame;
    return true;
}

// Returns false because nothing has been delivered yet. Callers of the Send methods thus get false
// both for a failed send and for one that goes out later.
bool AnalyticsService::Queue(QueuedSend send) {
    // Warns when the queue goes from empty to non-empty, so one backlog gives one line and not one
    // per send.
    if (queued.empty() && isLogging)
        engine::Debug::LogWarning(std::string(kLogPrefix) + "More than " +
                                  std::to_string(kSendsPerFrame) +
                                  " sends in one frame; later ones wait for the next frames.");
    queued.push_back(std::move(send));
    return false;
}

void AnalyticsService::DeliverQueued(bool all) {
    // A provider that sends again while the queue is walked only appends to it.
    if (delivering) return;
    delivering = true;
    // With `all` set the budget is not consulted. Otherwise the loop stops once the frame's budget
    // is used, counting sends already made directly in this frame.
    while (!queued.empty() && (all || BudgetLeft())) {
        ++sentThisFrame;
        // Taken off the queue before delivery, so a provider that sends from inside the call finds
        // the queue without this entry.
        const QueuedSend send = std::move(queued.front());
        queued.pop_front();
        Deliver(send);
    }
    delivering = false;
}

// Replays a stored send. The kind must match the payload stored by the Send method: Name and Value
// have a null payload and must not touch it, and for the others std::get throws if the payload
// holds another type.
void AnalyticsService::Deliver(const QueuedSend& send) {
    using Kind = QueuedSend::Kind;
    switch (send.kind) {
        case Kind::Name:
            DeliverEvent(send.type, send.eventName);
            return;
        case Kind::Value:
            DeliverEvent(send.type, send.eventName, send.value);
            return;
        case Kind::Values:
            DeliverEvent(send.type, send.eventName, std::get<AnalyticsDictionary>(*send.payload));
            return;
        case Kind::Params:
            DeliverEvent(send.type, send.eventName, std::get<AnalyticsParams>(*send.payload));
            return;
        case Kind::AdRevenue:
            DeliverAdRevenue(send.type, send.eventName, std::get<AdRevenueData>(*send.payload));
            return;
        case Kind::Revenue: {
            // The optional turns back into the nullable pointer that DeliverRevenue takes. It
            // points into the payload, which DeliverQueued keeps alive until the delivery returns.
            const auto& args = std::get<QueuedSend::RevenueArgs>(*send.payload);
            DeliverRevenue(send.type, send.eventName, args.revenue,
                           args.values ? &*args.values : nullptr);
            return;
        }
    }
}

void AnalyticsService::Flush() {
    DeliverQueued(true);
}

void AnalyticsService::Update() {
    DeliverQueued(false);
}

void AnalyticsService::OnApplicationPause(bool paused) {
    // A phone may end a paused app without another frame.
    if (paused) Flush();
}

void AnalyticsService::OnApplicationQuit() {
    Flush();
}

// The result is the provider's own answer when the send is admitted. The last two fields of the
// queued entry, value and payload, stay empty for a bare name.
bool AnalyticsService::SendEvent(AnalyticsProviderType providerType, const std::string& eventName) {
    if (Admit()) return DeliverEvent(providerType, eventName);
    return Queue({QueuedSend::Kind::Name, providerType, eventName, {}, nullptr});
}

bool AnalyticsService::SendEvent(AnalyticsProviderType providerType, const std::string& eventName,
                                 const std::string& value) {
    if (Admit()) return DeliverEvent(providerType, eventName, value);
    return Queue({QueuedSend::Kind::Value, providerType, eventName, value, nullptr});
}

// The name is joined before admission, so a waiting send holds the finished name and does not
// depend on the shared buffer.
bool AnalyticsService::SendEventConcat(AnalyticsProviderType providerType,
                                       const std::string& eventName, const std::string& value) {
    return SendEvent(providerType, ConcatEventName(eventName, value));
}

// The dictionary is copied only when the send has to wait; an admitted one is passed on by
// reference.
bool AnalyticsService::SendEvent(AnalyticsProviderType providerType, const std::string& eventName,
                                 const AnalyticsDictionary& values) {
    if (Admit()) return DeliverEvent(providerType, eventName, values);
    return Queue({QueuedSend::Kind::Values,
                  providerType,
                  eventName,
                  {},
                  std::make_unique<QueuedSend::Payload>(values)});
}

bool AnalyticsService::SendEvent(AnalyticsProviderType providerType, const std::string& eventName,
                                 const AnalyticsParams& data) {
    if (Admit()) return DeliverEvent(providerType, eventName, data);
    return Queue({QueuedSend::Kind::Params,
                  providerType,
                  eventName,
                  {},
                  std::make_unique<QueuedSend::Payload>(data)});
}

bool AnalyticsService::SendAdRevenue(AnalyticsProviderType providerType,
                                     const std::string& eventName, const AdRevenueData& revenue) {
    if (Admit()) return DeliverAdRevenue(providerType, eventName, revenue);
    return Queue({QueuedSend::Kind::AdRevenue,
                  providerType,
                  eventName,
                  {},
                  std::make_unique<QueuedSend::Payload>(revenue)});
}

bool AnalyticsService::SendRevenue(AnalyticsProviderType providerType, const std::string& eventName,
                                   const RevenueData& revenue, const AnalyticsDictionary* values) {
    if (Admit()) return DeliverRevenue(providerType, eventName, revenue, values);
    // The caller's dictionary may be gone by the time the queue is drained, so its content is
    // copied, not its address. A null pointer stays an empty optional, which keeps "no values"
    // distinct from an empty dictionary.
    QueuedSend::RevenueArgs args{revenue, std::nullopt};
    if (values) args.values.emplace(*values);
    return Queue({QueuedSend::Kind::Revenue,
                  providerType,
                  eventName,
                  {},
                  std::make_unique<QueuedSend::Payload>(std::move(args))});
}

// ---- delivery to the chosen provider -------------------------------------------------------

// Callers test isLogging first, so no line is built for nothing.
void AnalyticsService::Write(const std::string& line) const {
    engine::Debug::Log(kLogPrefix + line);
}

// The Deliver methods share this shape: build log text only if logging is on, find the provider,
// return false if there is none, dispatch, then log the outcome. The queue calls them too, so they
// must not go through Admit again, which would count a send twice.
bool AnalyticsService::DeliverEvent(AnalyticsProviderType providerType,
                                    const std::string& eventName) {
    const std::string type = isLogging ? ToString(providerType) : std::string();
    AnalyticsProvider* provider = Find(providerType);
    if (!provider) {
        if (isLogging)
            Write("Send event " + eventName + " in " + type + " - FAILED. Not found " +
                  "AnalyticsProviderType " + type + ".");
        return false;
    }
    const bool ok = Dispatch(provider, eventName,
                             [&](AnalyticsProvider& p) { return p.TrySendEvent(eventName); });
    if (isLogging) Write("Send event " + eventName + " in " + type + " - " + Result(ok) + ".");
    return ok;
}

bool AnalyticsService::DeliverEvent(AnalyticsProviderType providerType,
                                    const std::string& eventName, const std::string& value) {
    const std::string type = isLogging ? ToString(providerType) : std::string();
    AnalyticsProvider* provider = Find(providerType);
    if (!provider) {
        if (isLogging)
            Write("Send event " + eventName + " with value " + value + " in " + type +
                  " - FAILED. Not found AnalyticsProviderType " + type + ".");
        return false;
    }
    const bool ok = Dispatch(provider, eventName, [&](AnalyticsProvider& p) {
        return p.TrySendEvent(eventName, value);
    });
    if (isLogging)
        Write("Send event " + eventName + " with value " + value + " in " + type + " - " +
              Result(ok) + ".");
    return ok;
}

bool AnalyticsService::DeliverEvent(AnalyticsProviderType providerType,
                                    const std::string& eventName,
                                    const AnalyticsDictionary& values) {
    const std::string type = isLogging ? ToString(providerType) : std::string();
    AnalyticsProvider* provider = Find(providerType);
    if (!provider) {
        if (isLogging)
            Write("Send event " + eventName + " with values " + KeysText(values) + " in " + type +
                  " - FAILED. Not found AnalyticsProviderType " + type + ".");
        return false;
    }
    const bool ok = Dispatch(provider, eventName, [&](AnalyticsProvider& p) {
        return p.TrySendEvent(eventName, values);
    });
    if (isLogging)
        Write("Send event " + eventName + " with values " + KeysText(values) + " in " + type +
              " - " + Result(ok) + ".");
    return ok;
}

bool AnalyticsService::DeliverEvent(AnalyticsProviderType providerType,
                                    const std::string& eventName, const AnalyticsParams& data) {
    // The log line does not list the parameters, unlike the dictionary form, which names its keys.
    const std::string type = isLogging ? ToString(providerType) : std::string();
    AnalyticsProvider* provider = Find(providerType);
    if (!provider) {
        if (isLogging)
            Write("Send event " + eventName + " with params in " + type +
                  " - FAILED. Not found AnalyticsProviderType " + type + ".");
        return false;
    }
    const bool ok = Dispatch(provider, eventName,
                             [&](AnalyticsProvider& p) { return p.TrySendEvent(eventName, data); });
    if (isLogging)
        Write("Send event " + eventName + " with params in " + type + " - " + Result(ok) + ".");
    return ok;
}

bool AnalyticsService::DeliverAdRevenue(AnalyticsProviderType providerType,
                                        const std::string& eventName,
                                        const AdRevenueData& revenue) {
    const std::string type = isLogging ? ToString(providerType) : std::string();
    // AdTypeEnumName returns a string_view, which cannot be joined to a std::string with +, hence
    // the copy.
    const std::string kind(AdTypeEnumName(revenue.AdType));
    AnalyticsProvider* provider = Find(providerType);
    if (!provider) {
        if (isLogging)
            Write("Send AdRevenue event " + eventName + " " + kind + " in " + type + " - FAILED." +
                  "Not found AnalyticsProviderType " + type + ". Currency is " + revenue.Currency);
        return false;
    }
    const bool ok = Dispatch(provider, eventName, [&](AnalyticsProvider& p) {
        return p.TrySendAdRevenue(eventName, revenue);
    });
    if (isLogging)
        Write("Send AdRevenue event " + eventName + " " + kind + " in " + type + " - " +
              Result(ok) + "." + "Currency is " + revenue.Currency);
    return ok;
}

// `values` may be null and is handed to the provider as it is, so each TrySendRevenue has to allow
// for that.
bool AnalyticsService::DeliverRevenue(AnalyticsProviderType providerType,
                                      const std::string& eventName, const RevenueData& revenue,
                                      const AnalyticsDictionary* values) {
    const std::string type = isLogging ? ToString(providerType) : std::string();
    // Built once for both the failure line and the result line; it stays empty, and unused, when
    // logging is off.
    const std::string prices = isLogging ? "Price in USD is " + revenue.Price.ToString() +
                                               ". Price in " + revenue.CurrencyCode + " is " +
                                               revenue.LocalizedPrice.ToString()
                                         : std::string();
    AnalyticsProvider* provider = Find(providerType);
    if (!provider) {
        if (isLogging)
            Write("Send Revenue event " + eventName + " " + revenue.ProductID + " in " + type +
                  " - FAILED. Not found AnalyticsProviderType " + type + "." + prices);
        return false;
    }
    const bool ok = Dispatch(provider, eventName, [&](AnalyticsProvider& p) {
        return p.TrySendRevenue(eventName, revenue, values);
    });
    if (isLogging)
        Write("Send Revenue event " + eventName + " " + revenue.ProductID + " in " + type + " - " +
              Result(ok) + ". " + prices);
    return ok;
}

void AnalyticsService::Serialize(engine::Archive& a) {
    a("analyticsProviders", analyticsProviders);
    a("controllers", controllers);
    // Written for display and not read back. For the queue only its length is stored, so waiting
    // sends do not survive a save and load.
    if (!a.Loading()) {
        bool initialized = isInitialized, logging = isLogging;
        int waiting = int(queued.size());
        a("isInitialized", initialized);
        a("isLogging", logging);
        a("queued", waiting);
    }
}

}  // namespace morvask
