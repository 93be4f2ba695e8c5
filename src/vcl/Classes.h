// Objects, components with ownership, events, and the streaming of a stored form onto a tree of
// components. Portable: nothing here talks to Windows.
#pragma once

#include "StoredForm.h"
#include "SysUtils.h"

#include <functional>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
    virtual const char* ClassName() const = 0;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent;
class TReader;

// What a root component (a form) publishes for its stored form to refer to by name: its event
// handlers and its component fields.
struct TPublishedMethod {
    const char* Name;
    void (TComponent::*Code)(TObject* Sender);
};

struct TPublishedField {
    const char* Name;
    const char* ClassName;
    TComponent* (*Create)(TComponent* Owner);
    void (*Assign)(TComponent* Root, TComponent* Instance);
};

struct TPublishedTable {
    std::vector<TPublishedMethod> Methods;
    std::vector<TPublishedField> Fields;
};

// Table entries from member pointers, so a form lists its handlers and fields without casts:
//   { PublishMethod("FormCreate", &TMainForm::FormCreate) }, { PublishField<&TMainForm::Timer>("Timer") }
template <class TRoot>
TPublishedMethod PublishMethod(const char* Name, void (TRoot::*Code)(TObject*)) {
    return {Name, static_cast<void (TComponent::*)(TObject*)>(Code)};
}

template <class T>
struct TFieldOf;
template <class TRoot, class TField>
struct TFieldOf<TField * TRoot::*> {
    using Root = TRoot;
    using Field = TField;
};

template <auto Member>
TPublishedField PublishField(const char* Name) {
    using Traits = TFieldOf<decltype(Member)>;
    return {Name, Traits::Field::StaticClassName,
            [](TComponent* Owner) -> TComponent* { return new typename Traits::Field(Owner); },
            [](TComponent* Root, TComponent* Instance) {
                static_cast<typename Traits::Root*>(Root)->*Member = static_cast<typename Traits::Field*>(Instance);
            }};
}

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    // Destroys the owned components, the last one first, then leaves the owner's list.
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    size_t ComponentCount() const { return FComponents.size(); }
    TComponent* Components(size_t Index) const { return FComponents[Index]; }
    // The owned component of that name, compared as stored forms compare names (ignoring case).
    TComponent* FindComponent(const std::string& AName) const;

    virtual TPublishedTable Published() const { return {}; }

protected:
    friend class TReader;
    // Destroys the owned components, the last one first. Owners whose own teardown must come
    // after their components' (the application's window outlives the forms it owns) call it first.
    void DestroyComponents();
    // Applies one stored property. The base knows only the design-time position that stored
    // forms keep for non-visual components; anything else does not exist.
    virtual void ReadProperty(TReader& Reader, const std::string& Name, const TStoredValue& Value);

private:
    TComponent* FOwner;
    std::string FName;
    std::vector<TComponent*> FComponents;
};

// Streams a stored form onto its root component: the root's name and properties in stored
// order, then each child object, created with the root as owner, named and put into the root's
// field of that name before its own properties are read. A name the root already owns is refused
// before anything is made. A failing property is reported as "Error reading Component.Property:
// reason", keeping the class of the original failure.
class TReader {
public:
    explicit TReader(TComponent* Root) : FRoot(Root) {}
    void ReadRootComponent(const TStoredObject& Object);
    TComponent* Root() const { return FRoot; }

    // Value conversions for ReadProperty; a value of another kind is an "Invalid property value".
    static int ReadInteger(const TStoredValue& Value);
    // An integer in Min..Max, both included; anything else is an "Invalid property value" too.
    static int ReadInteger(const TStoredValue& Value, int Min, int Max);
    static bool ReadBool(const TStoredValue& Value);
    static std::string ReadString(const TStoredValue& Value);
    static const std::string& ReadIdent(const TStoredValue& Value);
    static const std::vector<std::string>& ReadSet(const TStoredValue& Value);
    // An event binding: the root's published handler of that name, or none for nil.
    TNotifyEvent ReadMethod(const TStoredValue& Value) const;

private:
    void ReadProperties(TComponent* Instance, const TStoredObject& Object);
    void ReadChild(const TStoredObject& Object);
    TComponent* FRoot;
};
