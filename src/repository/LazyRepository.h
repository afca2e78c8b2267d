#pragma once
// The model repository of one method run, opened only when the method first asks for
// it (most methods never do), created when missing; a failure to open goes to the sink.
#include <functional>
#include <memory>
#include <string>

#include "base/MessageSink.h"
#include "repository/Repository.h"

namespace sq {

class CLazyRepository {
public:
    // path: asked once, at the first request. An empty path means there is no
    // repository to open: missingMessage (when given) is warned and the opener gives
    // nullptr.
    CLazyRepository(CMessageSink& sink, std::function<std::string()> path, std::string missingMessage = {})
        : sink_(sink), path_(std::move(path)), missingMessage_(std::move(missingMessage)) {}

    // The opener a method's context holds; valid while this object lives.
    std::function<CRepository*()> Opener() {
        return [this]() -> CRepository* {
            if (!tried_) {
                tried_ = true;
                const std::string path = path_();
                if (!path.empty())
                    repository_ = CRepository::Open(path, sink_, CRepository::OpenMode::CreateIfMissing);
                else if (!missingMessage_.empty())
                    sink_.Warn(missingMessage_);
            }
            return repository_.get();
        };
    }

private:
    CMessageSink& sink_;
    std::function<std::string()> path_;
    std::string missingMessage_;
    std::unique_ptr<CRepository> repository_;
    bool tried_ = false;
};

}  // namespace sq
