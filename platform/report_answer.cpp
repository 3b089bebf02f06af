/*
 * Cuts a media report reply down to what the page shows: the countMap and datas of data, written
 * out again as compact JSON, when info.ok is true.
 */
#include "platform/report_answer.hpp"

#include "platform/json_reading.hpp"

namespace vorlane {

std::string reportAnswer(const std::string &reply) {
    if (!isJsonReply(reply))
        return reply;
    const Json root = parseLenient(reply);
    if (!booleanMember(objectMember(root, "info"), "ok"))
        return {};
    const Json &data = objectMember(root, "data");
    return "{\"countMap\":" + compactText(objectMember(data, "countMap")) +
           ",\"datas\":" + compactText(objectMember(data, "datas")) + "}";
}

} // namespace vorlane
