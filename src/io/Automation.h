#pragma once
// A client of automation servers: programs that another program drives by creating
// one of their objects by its registered class name and then reading and writing its
// properties and calling its methods by number (dispatch identifier). The WellCAD
// export talks to WellCAD this way.
//
// Each platform provides a CAutomationClient. This one has no automation servers, so
// the platform's client never creates an object; tests put a recording client in.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sq {

class CDispatchObject;
using CDispatchPtr = std::shared_ptr<CDispatchObject>;

// An argument or a result, in the automation's own types: 2-byte and 4-byte integers,
// the 4-byte real, the boolean, the string and an object of the server.
using CAutoValue = std::variant<std::monostate, int16_t, int32_t, float, bool, std::string, CDispatchPtr>;

// Why a call failed: the text that the server or the automation layer gave.
// `serverFault` marks a fault reported by the remote procedure call layer (the server
// crashed or was closed while being called).
struct CAutomationFault {
    std::string text;
    bool serverFault = false;
};

// One object of a server. Dropping the last reference releases the server's object.
// Each call returns false, with `fault` filled in, when it failed.
class CDispatchObject {
public:
    virtual ~CDispatchObject() = default;
    virtual bool GetProperty(int32_t dispId, CAutoValue& result, CAutomationFault& fault) = 0;
    virtual bool PutProperty(int32_t dispId, const CAutoValue& value, CAutomationFault& fault) = 0;
    virtual bool Invoke(int32_t dispId, const std::vector<CAutoValue>& args, CAutoValue& result,
                        CAutomationFault& fault) = 0;
};

class CAutomationClient {
public:
    virtual ~CAutomationClient() = default;
    // A new object of the server registered under className; nullptr when no such
    // server is installed or it would not start.
    virtual CDispatchPtr CreateObject(const std::string& className) = 0;
};

// The client that the program's commands use: the platform's (which finds no server
// here), or the one that SetPlatformAutomation put in its place.
CAutomationClient& PlatformAutomation();
// Puts `client` in place of the platform's client (nullptr restores the platform's);
// returns the one that was in place. The caller keeps `client` alive while it is set.
CAutomationClient* SetPlatformAutomation(CAutomationClient* client);

}  // namespace sq
