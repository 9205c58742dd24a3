#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvask {

// The store's receipt text: {"Store", "TransactionID", "Payload"}.
struct Receipt {
    std::string Store;
    std::string TransactionID;
    std::string Payload;

    // Nothing, with `error` set, when the text is not such a JSON object.
    static std::optional<Receipt> Parse(std::string_view text, std::string& error);
};

}  // namespace morvask
