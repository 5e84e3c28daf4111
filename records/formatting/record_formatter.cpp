#include "records/formatting/record_formatter.h"

#include "records/msgpack/msgpack_error.h"

namespace Taleweave::Records {

std::string NotRegisteredMessage(const Common::TypeInfo& type, std::string_view resolverName) {
    std::string message(type.FullName());
    message += " is not registered in this resolver. resolver:";
    message += resolverName;
    return message;
}

const IFormatter& RequireFormatter(const FormatterResolver& resolver, const Common::TypeInfo& type) {
    const IFormatter* formatter = resolver.Find(type);
    if (!formatter) throw MessagePackError(NotRegisteredMessage(type, resolver.Name()));
    return *formatter;
}

}  // namespace Taleweave::Records
