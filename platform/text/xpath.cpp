/*
 * Computes the number value of an XPath expression with libxml2. The text is first checked for
 * length, NUL characters and bracket depth, then wrapped in number(...) and evaluated against a
 * throwaway document that has one root element. The libxml2 objects are held by unique_ptr with
 * matching deleters, so each early return frees what was made so far. Errors are muted in two
 * places, on the evaluation context and in the library's generic handler, and reach the caller
 * only as an empty result.
 */
#include "platform/text/xpath.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <mutex>
#include <string>

namespace Taleweave::Platform {
namespace {

// Longer texts are refused rather than handed to the XPath parser, whose recursion grows with
// the nesting of the text.
constexpr std::size_t kMaxExpressionLength = 64 * 1024;
// 512 open brackets at once still pass; the 513th is refused.
constexpr int kMaxNesting = 512;

void IgnoreXPathError(void*, xmlErrorPtr) {}
void IgnoreGenericError(void*, const char*, ...) {}

// Silences the library's generic error output (a per-thread setting) for one evaluation.
class QuietErrors {
public:
    // Function and context are saved as a pair, since the old handler must get its own context
    // back when the destructor restores it.
    QuietErrors() : previous_(xmlGenericError), previousContext_(xmlGenericErrorContext) {
        xmlSetGenericErrorFunc(nullptr, &IgnoreGenericError);
    }
    ~QuietErrors() { xmlSetGenericErrorFunc(previousContext_, previous_); }
    // A copy would restore the saved handler a second time, possibly over one set since.
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    xmlGenericErrorFunc previous_;
    void* previousContext_;
};

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ContextFree {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct ObjectFree {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};

// Round and square brackets share one counter, so "([" is depth 2. Whether they pair up is left to
// the XPath parser.
bool NestingWithinLimit(std::string_view text) {
    int depth = 0;
    for (char c : text) {
        if (c == '(' || c == '[') {
            if (++depth > kMaxNesting) return false;
        } else if (c == ')' || c == ']') {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<double> EvaluateXPathNumber(std::string_view expression) {
    // A NUL has to be refused here because the text is later passed as a C string, which would end
    // at it and lose the closing bracket of number(...).
    if (expression.size() > kMaxExpressionLength || expression.find('\0') != std::string_view::npos ||
        !NestingWithinLimit(expression)) {
        return std::nullopt;
    }
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });

    // Declared before the context, which points into the document, so that it is destroyed after
    // it.
    std::unique_ptr<xmlDoc, DocFree> doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    if (!doc) return std::nullopt;
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, reinterpret_cast<const xmlChar*>("r"), nullptr);
    if (!root) return std::nullopt;
    // From here on the document owns the root and frees it along with itself.
    xmlDocSetRootElement(doc.get(), root);

    std::unique_ptr<xmlXPathContext, ContextFree> context(xmlXPathNewContext(doc.get()));
    if (!context) return std::nullopt;
    context->node = root;
    context->error = &IgnoreXPathError;

    const std::string text = "number(" + std::string(expression) + ")";
    QuietErrors quiet;
    std::unique_ptr<xmlXPathObject, ObjectFree> result(
        xmlXPathEval(reinterpret_cast<const xmlChar*>(text.c_str()), context.get()));
    // A failed evaluation gives a null result. A value that merely is not numeric is no failure:
    // 'abc' yields NaN, which is returned as a number.
    if (!result || result->type != XPATH_NUMBER) return std::nullopt;
    return result->floatval;
}

}  // namespace Taleweave::Platform
