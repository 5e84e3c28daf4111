#pragma once
// ServerCommerce: the commerce flows' server operations carried out by the app's
// ServerClient. Every answer reaches the flow later, never from inside the call that asked
// for it: answers the client gives at once (the shop lists, a refused id) are handed over at
// the end of the frame. The purchase, exchange and reward requests inherit the request
// layer's rule that a request which may have reached the server is never sent again.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "app/flow/commerce/commerce_server.h"
#include "app/flow/server/server_client.h"
#include "platform/services/frame_tasks.h"
#include "records/msgpack/invariant_text.h"

namespace Taleweave::App::Commerce {

class ServerCommerce final : public CommerceServer {
public:
    ServerCommerce(ServerClient& client, Platform::FrameTasks& tasks) : client_(client), tasks_(tasks) {}

    TW_COMMERCE_SERVER_OPERATIONS(, override);

    // The flows' forms of the server client's records.
    static BonusInfo BonusOf(const App::BonusInfo& bonus);
    // A store price as the decimal the server is sent: the fewest decimal places (at most four)
    // that hold it, so 120 stays "120" and 0.99 "0.99"; a price that is no finite number is 0.
    static Records::Decimal PriceDecimal(double price);

private:
    // `callback`, made to run at the end of the frame when it is called from inside a call
    // of this object into the client; empty callbacks do nothing.
    template <class... Args>
    std::function<void(Args...)> Later(std::function<void(Args...)> callback);
    template <class Call>
    void Calling(Call&& call);

    ServerClient& client_;
    Platform::FrameTasks& tasks_;
    int calling_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

template <class... Args>
std::function<void(Args...)> ServerCommerce::Later(std::function<void(Args...)> callback) {
    return [this, life = std::weak_ptr<int>(life_), callback = std::move(callback)](Args... args) {
        if (life.expired() || !callback) return;
        if (calling_ == 0) {
            callback(args...);
            return;
        }
        tasks_.AtEndOfFrame([life, callback, values = std::make_tuple(std::decay_t<Args>(args)...)]() mutable {
            if (!life.expired()) std::apply(callback, std::move(values));
        });
    };
}

template <class Call>
void ServerCommerce::Calling(Call&& call) {
    struct Depth {
        int& count;
        explicit Depth(int& c) : count(c) { ++count; }
        ~Depth() { --count; }
    } depth(calling_);
    call();
}

}  // namespace Taleweave::App::Commerce
