/*
 * Passes a successful purchase to the game as an event carrying the product id; a failure returns
 * before anything is logged or dispatched.
 */
#include "platform/pay_result.h"

#include "core/event_manager.h"
#include "core/event_text.h"
#include "platform/brisol_sdk.h"

namespace tempolane {

void BrisolSdkPayResult::OnPayResult(bool success, const std::string& productId,
                                     const std::string&) {
    if (!success) return;
    BrisolSdk::Log("支付成功：" + productId);
    EventManager::Dispatch<std::string>(events::kBuyFinished, productId);
}

}  // namespace tempolane
