// The JSON reader of repository imports on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sq::CJsonValue v;
    std::string error;
    if (sq::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), v, error)) {
        int64_t i = 0;
        v.AsInteger(i);
        v.Find("Name");
    }
    return 0;
}
