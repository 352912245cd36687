#pragma once

#include "ZQMainWebServices.h"

class ZQMainWebViewController;

// The container's services as the program runs them: the room probes on the
// container's browser, the line diagnostics, the QoS records and the
// process-wide objects made at view load.
namespace ZQMainWebStandardServices {

// The services for one container; what they make lives with the container.
ZQMainWebServices make(ZQMainWebViewController* container);

// Wires the page states and the network services to the QoS manager (once).
void installQosRecorders();

} // namespace ZQMainWebStandardServices
