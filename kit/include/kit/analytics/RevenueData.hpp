#pragma once

#include <string>

#include "kit/analytics/Decimal.hpp"

namespace morvask {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };

// Revenue of one store purchase.
struct RevenueData {
    std::string ProductID;
    morvask::ProductType ProductType = morvask::ProductType::Consumable;
    Decimal Price;           // in US dollars; 0 when the cost table does not know the product
    Decimal LocalizedPrice;  // in the store's currency
    std::string CurrencyCode;
    int Quantity = 1;
    std::string Payload;
    std::string Data;
    std::string Signature;
    std::string TransactionID;
};

}  // namespace morvask
