// Device services: headless defaults.
#include "platform/services.hpp"

#include "platform/log.hpp"

namespace rf {

namespace {
// The default is built on the first call, so code that runs during static initialisation can
// already use it.
std::unique_ptr<DeviceService>& DeviceSlot() {
    static std::unique_ptr<DeviceService> d = std::make_unique<DeviceService>();
    return d;
}
std::unique_ptr<AdService>& AdSlot() {
    static std::unique_ptr<AdService> a = std::make_unique<AdService>();
    return a;
}
} // namespace

DeviceService& Device() { return *DeviceSlot(); }
AdService& Ads() { return *AdSlot(); }
// Installing a service destroys the previous one, so a reference kept from Device() dangles; null
// is ignored, which keeps the slot dereferenceable.
void SetDeviceService(std::unique_ptr<DeviceService> d) {
    if (d) DeviceSlot() = std::move(d);
}
void SetAdService(std::unique_ptr<AdService> a) {
    if (a) AdSlot() = std::move(a);
}

bool IsSafeLink(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!scheme || url.size() > 2048) return false;
    // As signed char, bytes from 0x80 up would be negative and fail the <= 0x20 test.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
    return true;
}

bool DeviceService::OpenURL(const std::string& url) {
    if (!IsSafeLink(url)) {
        Log("refused to open a link that is not a plain http(s) address");
        return false;
    }
    openedLinks.push_back(url); // headless: recorded, not opened
    return true;
}

} // namespace rf
