#include "Classes.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

bool SameText(const std::string& A, const char* B) {
    if (A.size() != std::strlen(B))
        return false;
    for (size_t I = 0; I < A.size(); ++I) {
        const auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; };
        if (Lower(A[I]) != Lower(B[I]))
            return false;
    }
    return true;
}

[[noreturn]] void InvalidValue() { throw EReadError("Invalid property value"); }

} // namespace

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (FOwner) {
        auto& Siblings = FOwner->FComponents;
        Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
    }
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* Last = FComponents.back();
        FComponents.pop_back();
        Last->FOwner = nullptr;
        delete Last;
    }
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
    for (TComponent* Component : FComponents)
        if (SameText(AName, Component->Name().c_str()))
            return Component;
    return nullptr;
}

void TComponent::ReadProperty(TReader&, const std::string& Name, const TStoredValue& Value) {
    if (Name == "Left" || Name == "Top") {
        TReader::ReadInteger(Value); // where the designer placed a non-visual component: no run-time effect
        return;
    }
    throw EReadError(Format("Property %s does not exist", Name.c_str()));
}

int TReader::ReadInteger(const TStoredValue& Value) {
    if (Value.Kind != TValueKind::Integer || Value.Int < INT_MIN || Value.Int > INT_MAX)
        InvalidValue();
    return static_cast<int>(Value.Int);
}

int TReader::ReadInteger(const TStoredValue& Value, int Min, int Max) {
    const int Result = ReadInteger(Value);
    if (Result < Min || Result > Max)
        InvalidValue();
    return Result;
}

bool TReader::ReadBool(const TStoredValue& Value) {
    if (Value.Kind != TValueKind::True && Value.Kind != TValueKind::False)
        InvalidValue();
    return Value.Kind == TValueKind::True;
}

std::string TReader::ReadString(const TStoredValue& Value) {
    if (Value.Kind == TValueKind::String || Value.Kind == TValueKind::Utf8String)
        return Value.Bytes;
    if (Value.Kind == TValueKind::WString) {
        // The program's texts are ANSI; a wide character outside ASCII has no safe narrowing here.
        std::string Narrow;
        for (char16_t C : Value.Wide)
            Narrow += C < 0x80 ? static_cast<char>(C) : '?';
        return Narrow;
    }
    InvalidValue();
}

const std::string& TReader::ReadIdent(const TStoredValue& Value) {
    if (Value.Kind != TValueKind::Ident)
        InvalidValue();
    return Value.Bytes;
}

const std::vector<std::string>& TReader::ReadSet(const TStoredValue& Value) {
    if (Value.Kind != TValueKind::Set)
        InvalidValue();
    return Value.Names;
}

TNotifyEvent TReader::ReadMethod(const TStoredValue& Value) const {
    if (Value.Kind == TValueKind::Nil)
        return nullptr;
    const std::string& Name = ReadIdent(Value);
    for (const TPublishedMethod& Method : FRoot->Published().Methods)
        if (SameText(Name, Method.Name)) {
            TComponent* Self = FRoot;
            auto Code = Method.Code;
            return [Self, Code](TObject* Sender) { (Self->*Code)(Sender); };
        }
    throw EReadError(Format("Method %s not found", Name.c_str()));
}

void TReader::ReadRootComponent(const TStoredObject& Object) {
    FRoot->SetName(Object.Name);
    ReadProperties(FRoot, Object);
    for (const TStoredObject& Child : Object.Children)
        ReadChild(Child);
}

void TReader::ReadProperties(TComponent* Instance, const TStoredObject& Object) {
    for (const TStoredProperty& Property : Object.Properties) {
        try {
            Instance->ReadProperty(*this, Property.Name, Property.Value);
        } catch (Exception& E) {
            E.Message = Format("Error reading %s%s%s: %s", Instance->Name().c_str(), ".", Property.Name.c_str(),
                               E.Message.c_str());
            throw;
        }
    }
}

void TReader::ReadChild(const TStoredObject& Object) {
    const TPublishedTable Table = FRoot->Published();
    const TPublishedField* Field = nullptr;
    for (const TPublishedField& Candidate : Table.Fields)
        if (SameText(Object.Name, Candidate.Name))
            Field = &Candidate;
    // Only classes the root declares fields of can be made: the stored form cannot conjure others.
    if (!Field || !SameText(Object.ClassName, Field->ClassName))
        throw EReadError(Format("Class %s not found", Object.ClassName.c_str()));
    // A second object of the same name would be made and started too, and the field would keep
    // only the last one.
    if (FRoot->FindComponent(Object.Name))
        throw EReadError(Format("A component named %s already exists", Object.Name.c_str()));
    TComponent* Instance = Field->Create(FRoot);
    Instance->SetName(Object.Name);
    Field->Assign(FRoot, Instance);
    ReadProperties(Instance, Object);
    for (const TStoredObject& Child : Object.Children)
        ReadChild(Child);
}
