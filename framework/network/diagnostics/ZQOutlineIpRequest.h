#pragma once

#include "http/ZQRequest.h"

// The public IP-location service's answer about this machine, for testers.
// Nothing in the program sends it.
class ZQOutlineIpRequest : public ZQRequest {
public:
    static constexpr const char* Path = "/service/getIpInfo.php";

    // Over plain HTTP, on the host of the settings.
    QString requestUrl() const override;
};
