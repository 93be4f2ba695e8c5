#include "Classes.h"
#include "StoredValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class TPart : public TComponent {
public:
    static constexpr const char* StaticClassName = "TPart";
    explicit TPart(TComponent* AOwner) : TComponent(AOwner) { ++Made; }
    const char* ClassName() const override { return StaticClassName; }
    static int Made;
};

int TPart::Made = 0;

class TRoot : public TComponent {
public:
    TRoot() : TComponent(nullptr) {}
    const char* ClassName() const override { return "TRoot"; }
    TPublishedTable Published() const override {
        return {{}, {PublishField<&TRoot::First>("First"), PublishField<&TRoot::Second>("Second")}};
    }
    TPart* First = nullptr;
    TPart* Second = nullptr;
};

TEST(ReaderTest, AComponentNameMayOccurOnlyOnceInAForm) {
    struct Case {
        const char* Name;
        const char* SecondName;
        const char* Message; // nullptr: read
    };
    const Case Cases[] = {
        {"another name", "Second", nullptr},
        {"the same name", "First", "A component named First already exists"},
        {"the same name in other case", "FIRST", "A component named FIRST already exists"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TPart::Made = 0;
        TRoot Root;
        const TStoredObject Form =
            Obj("TRoot", "Root", {}, {Obj("TPart", "First", {}), Obj("TPart", C.SecondName, {{"Left", Int(8)}})});
        std::string Message = "(read)";
        try {
            TReader(&Root).ReadRootComponent(Form);
        } catch (const EReadError& E) {
            Message = E.Message;
        }
        if (!C.Message) {
            EXPECT_EQ(Message, "(read)");
            EXPECT_EQ(Root.ComponentCount(), 2u);
            EXPECT_NE(Root.Second, nullptr);
            continue;
        }
        EXPECT_EQ(Message, C.Message);
        EXPECT_EQ(TPart::Made, 1) << "the duplicate is refused before it is made";
        EXPECT_EQ(Root.ComponentCount(), 1u);
        EXPECT_EQ(Root.First, Root.Components(0)) << "the field keeps the first one";
    }
}

TEST(ReaderTest, AnIntegerInARangeIncludesBothEnds) {
    struct Case {
        TStoredValue Value;
        bool Accepted;
    };
    const Case Cases[] = {
        {Int(0), true},          {Int(32767), true},
        {Int(-1), false},        {Int(32768), false},
        {Int(INT32_MAX), false}, {Int(int64_t{1} << 32), false}, // would wrap to 0 if narrowed first
        {Str("1"), false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Value.Int);
        if (C.Accepted) {
            EXPECT_EQ(TReader::ReadInteger(C.Value, 0, 32767), C.Value.Int);
            continue;
        }
        try {
            TReader::ReadInteger(C.Value, 0, 32767);
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& E) {
            EXPECT_EQ(E.Message, "Invalid property value");
        }
    }
}

} // namespace
