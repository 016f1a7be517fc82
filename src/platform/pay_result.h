#pragma once
// The built-in receivers of store answers: a successful purchase becomes the
// bus event "buyFinished" with the product id; gifts are not used on Android.

#include <string>

#include "platform/sdk_interfaces.h"

namespace tempolane {

class BrisolSdkPayResult : public IOnPayResult {
  public:
    // A failed purchase reports nothing to the game.
    void OnPayResult(bool success, const std::string& productId,
                     const std::string& orderId) override;
};

class BrisolSdkGiftResult : public IOnGiftResult {
  public:
    void OnGiftResult(bool, int, const std::string&) override {}
};

}  // namespace tempolane
