#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/Event.hpp"

namespace engine {
class Engine;
}
namespace sdk {
struct PurchasedProduct;
}

namespace game {

// The game's side of the store purchases: gems are granted only for a completed purchase whose
// receipt checks out, once per transaction id. The grant and the transaction's mark are one
// store transaction; the purchase is confirmed to the store only after that, so a kill in
// between leaves it pending and a restore grants it then, never twice.
class Purchases {
  public:
    enum class Result { Bought, Restored, AlreadyGranted, Cancelled, Failed, Refused };
    static const char* ResultName(Result result);
    static std::string GrantedKey(const std::string& transactionId);

    // The engine's instance; listens to the store stand-in from the first ask.
    static Purchases& Of(engine::Engine& engine);
    explicit Purchases(engine::Engine& engine);

    // Raised for every purchase the store reports, with its product id.
    engine::Event<const std::string&, Result> Finished;

    // What a product grants; a product nobody offers stays pending at the store.
    void Offer(const std::string& productId, int gems);
    void Buy(const std::string& productId);
    // Delivers the store's pending purchases again.
    void Restore();

    // Empty when the receipt is sound for this product and transaction, else what is wrong.
    static std::string CheckReceipt(const sdk::PurchasedProduct& product);

  private:
    void Completed(const sdk::PurchasedProduct& product, bool restored);
    void Failed(const std::string& productId, bool cancelled);

    engine::Engine& _engine;
    std::map<std::string, int> _gems;
    bool _restoring = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace game
