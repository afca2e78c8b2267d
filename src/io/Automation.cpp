#include "io/Automation.h"

namespace sq {

namespace {

// No program on this platform registers automation classes.
class CNoServers : public CAutomationClient {
public:
    CDispatchPtr CreateObject(const std::string&) override { return nullptr; }
};

CNoServers& Platform() {
    static CNoServers client;
    return client;
}

CAutomationClient* g_current = nullptr;

}  // namespace

CAutomationClient& PlatformAutomation() { return g_current ? *g_current : Platform(); }

CAutomationClient* SetPlatformAutomation(CAutomationClient* client) {
    CAutomationClient* previous = g_current ? g_current : &Platform();
    g_current = client == &Platform() ? nullptr : client;
    return previous;
}

}  // namespace sq
