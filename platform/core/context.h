#pragma once
// Context: the base of what one running story holds (the platform layer keeps nothing in it:
// its pieces are handed what they use), and the one pointer to the current story that every
// layer's static operations read their record through. The layers above extend it, one record
// a layer, each naming its own fields (the common layer's, the story engine's, the scene's, the
// user interface's, the app's own); the app's record of a whole story is the last of them and
// says where each one is.
//
// The app session owns one story per run and makes it current (Scope) while it lives; a test
// makes a fresh one for its own lifetime, so that nothing it wires outlives it. With no story
// made current the process's own context is (no layer's record: the one a plain tool or a
// test without a scope sees); a layer above asked for its record then fails loudly.
//
// Main thread only: neither the scope stack nor the fields are locked. Work that runs on a
// thread of its own captures what it needs from the story when it is posted and never reads
// the story there.
//
// Each record declares its fields once, in a list that is their declaration: inside the record,
// `TW_RECORD_FIELDS(Record, Base, LIST)` with `#define LIST(F)` holding one
// `F(wiring, type, name, initialiser)` a field (the initialiser "= value", or nothing; a type
// with a comma goes through an alias). It declares the fields, and
// `Record::VisitFields(record, visit)` calls `visit(name, field, WiringOf<wiring>())` for every
// field of the record and of the records below it, so that whoever checks a story's wiring
// walks each one (the app's composition, apps/taleweave/composition.h); a field declared beside
// the list fails to compile where the fields are visited. A plain struct of services (a
// module's setup) lists its own with `TW_SERVICE_FIELDS(Struct, LIST)`; a field of such a type
// is visited field by field.

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Taleweave::Platform {

// What a field of a story's record is to the story's wiring, as its declaration says.
enum class Wiring {
    // Given when the story is composed, before it plays: none is a wiring fault (a piece's own
    // tests may go without it).
    Wired,
    // May be none by design: the service a part the app can run without would make (what needs
    // it says so when it first does).
    Optional,
    // Not wiring: what the story keeps, makes or is given while it plays.
    State,
};

class Context {
public:
    Context() = default;
    virtual ~Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The context in use: the one of the innermost scope, else the process's own.
    static Context& Current();
    static std::shared_ptr<Context> CurrentShared();
    // The current story as the record of a layer above (T derives from Context). When the
    // current one is not such a record (a lower layer's, or the process's own) the layer was
    // not wired: a std::logic_error that names T.
    template <class T>
    static T& CurrentAs() {
        if (T* found = dynamic_cast<T*>(&Current())) return *found;
        NotWired(typeid(T).name());
    }

    // Makes a context current for its lifetime, then the one before it again. Scopes end in the
    // reverse order of their making.
    class Scope {
    public:
        // A fresh context.
        Scope();
        explicit Scope(std::shared_ptr<Context> context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Context& Get() const { return *context_; }

    private:
        std::shared_ptr<Context> context_;
        std::shared_ptr<Context> previous_;
    };

    // A scope over a record of type T (a fresh one unless given).
    template <class T>
    class ScopeOf {
    public:
        ScopeOf() : ScopeOf(std::make_shared<T>()) {}
        explicit ScopeOf(std::shared_ptr<T> record) : record_(std::move(record)), scope_(record_) {}
        T& Get() const { return *record_; }
        const std::shared_ptr<T>& Shared() const { return record_; }

    private:
        std::shared_ptr<T> record_;
        Scope scope_;
    };

    // The base of the records has no fields (TW_RECORD_FIELDS).
    template <class Self, class Visit>
    static void VisitFields(Self& /*self*/, Visit&& /*visit*/) {}

private:
    [[noreturn]] static void NotWired(const char* record);
};

// A field's wiring as its visit gives it: a constant, so that a visitor can leave the fields it
// does not look at uncompiled for their types.
template <Wiring W>
using WiringOf = std::integral_constant<Wiring, W>;

// Whether T declares its fields in a list (TW_RECORD_FIELDS, TW_SERVICE_FIELDS).
template <class T>
concept ListsFields = requires {
    typename T::FieldsAlone;
};

}  // namespace Taleweave::Platform

// The declaration of a listed field, and its visit (see Context).
#define TW_FIELD_DECLARATION(wiring, type, name, initialiser) type name initialiser;
#define TW_FIELD_VISIT(wiring, type, name, initialiser) \
    visit(#name, self.name, ::Taleweave::Platform::WiringOf<::Taleweave::Platform::Wiring::wiring>());
// The fields alone, as the record would be with no member beside its list: of the same size.
#define TW_FIELDS_ONLY_IN_LIST(Self)                   \
    static_assert(sizeof(Self) == sizeof(FieldsAlone), \
                  #Self " declares a field beside its field list, which no check of the wiring would see");
#define TW_RECORD_FIELDS(Self, Base, LIST)                      \
    LIST(TW_FIELD_DECLARATION)                                  \
    struct FieldsAlone : Base {                                 \
        LIST(TW_FIELD_DECLARATION)                              \
    };                                                          \
    template <class VisitedSelf, class Visit>                   \
    static void VisitFields(VisitedSelf& self, Visit&& visit) { \
        TW_FIELDS_ONLY_IN_LIST(Self)                            \
        Base::VisitFields(self, visit);                         \
        LIST(TW_FIELD_VISIT)                                    \
    }
#define TW_SERVICE_FIELDS(Self, LIST)                           \
    LIST(TW_FIELD_DECLARATION)                                  \
    struct FieldsAlone {                                        \
        LIST(TW_FIELD_DECLARATION)                              \
    };                                                          \
    template <class VisitedSelf, class Visit>                   \
    static void VisitFields(VisitedSelf& self, Visit&& visit) { \
        TW_FIELDS_ONLY_IN_LIST(Self)                            \
        LIST(TW_FIELD_VISIT)                                    \
    }
