#pragma once
// The offline notice: shown after three failed network checks in a row and
// hidden when the network returns. Its template carries its look.

#include "ui/framework/view_base.h"

namespace tempolane {

class NoNetworkView : public ViewOf<NoNetworkView> {
  public:
    static constexpr const char* ViewName() { return "NoNetworkView"; }
};

}  // namespace tempolane
