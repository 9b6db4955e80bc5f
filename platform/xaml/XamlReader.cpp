/*
 * Builds object trees from XAML markup, keeps their {x:Bind} values current, and reads package
 * texts. Load creates a new root object, while LoadComponent fills one that exists; both parse the
 * text and hand it to XamlLoader, whose Create and Populate call each other down the tree. The
 * Context passed along carries the resource scopes, the component, the bindings and the style
 * target in force. Bindings are only collected during loading; values flow later, through
 * Initialize for a component or ApplyFrom for a template instance.
 */
#include "platform/xaml/XamlReader.h"

#include <pugixml.hpp>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/xaml/Application.h"
#include "platform/xaml/Bindable.h"
#include "platform/xaml/DataTemplate.h"
#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/IValueConverter.h"
#include "platform/xaml/Style.h"
#include "platform/xaml/VisualState.h"
#include "platform/xaml/XamlTypeRegistry.h"

namespace Platform::Xaml::Markup {

namespace {

// Directives such as Name and Key are recognized in Populate by this namespace, so the prefix
// itself may differ from x there.
constexpr std::string_view XamlNamespace = "http://schemas.microsoft.com/winfx/2006/xaml";

// The result is a view into the caller's text and must not outlive it. The casts are needed
// because isspace is undefined for negative char values.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// The parts of "{Name a, B=c, D={X y}}": the name, then positional and named arguments.
struct Extension {
    std::string name;
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> named;
};

// Drops the first and last characters without looking at them, so callers must pass text enclosed
// in braces. For example, "{x:Bind Name, Converter={StaticResource C}, Mode=OneWay}" gives the
// name x:Bind, the positional argument Name, and the named arguments Converter and Mode.
Extension ParseExtension(std::string_view text) {
    Extension extension;
    std::string_view body = Trimmed(text);
    body = Trimmed(body.substr(1, body.size() - 2));
    const auto nameEnd = body.find_first_of(" \t,");
    extension.name = std::string(body.substr(0, nameEnd));
    // With no arguments the body becomes empty; the loop then leaves one empty part, which is
    // skipped below.
    body = nameEnd == std::string_view::npos ? std::string_view() : body.substr(nameEnd);
    std::vector<std::string> parts;
    int depth = 0;
    std::string current;
    for (const char c : body) {
        if (c == '{') ++depth;
        if (c == '}') --depth;
        // Only a comma outside nested braces separates arguments, so "Converter={X a, B=c}" stays
        // one part and is parsed again by whoever needs it.
        if (c == ',' && depth == 0) {
            parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    parts.push_back(current);
    for (const auto& part : parts) {
        const std::string_view p = Trimmed(part);
        if (p.empty()) continue;
        const auto equals = p.find('=');
        // A part that starts with a brace is a nested extension, and an equals sign inside it
        // belongs to that extension. Otherwise the first equals sign splits name from value, so
        // the value may contain more of them.
        if (equals == std::string_view::npos || p.front() == '{') {
            extension.positional.emplace_back(p);
        } else {
            extension.named[std::string(Trimmed(p.substr(0, equals)))] = std::string(Trimmed(p.substr(equals + 1)));
        }
    }
    return extension;
}

// Keeps empty segments: "A.B" gives A and B, "A." gives A and an empty string, and an empty path
// gives one empty segment. AddBinding therefore skips the call for an empty path.
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto dot = path.find('.', start);
        if (dot == std::string_view::npos) dot = path.size();
        segments.emplace_back(path.substr(start, dot - start));
        start = dot + 1;
    }
    return segments;
}

// Searches from the innermost scope outwards and then the application's resources, so a nearer key
// hides the same key further out. A key found nowhere is an error, not null.
IInspectable FindResource(const std::vector<std::shared_ptr<ResourceDictionary>>& scopes, std::string_view key) {
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
        if ((*it)->HasKey(key)) return (*it)->Lookup(key);
    }
    if (const auto* app = Application::Current(); app && app->Resources()->HasKey(key)) return app->Resources()->Lookup(key);
    throw XamlParseException("Cannot find a resource with the given key: " + std::string(key));
}

}  // namespace

// One markup read: the document stays alive as long as templates made from it.
class XamlLoader {
public:
    // State of one walk through the tree, passed by reference. Populate puts the scopes back to
    // their former depth before it returns, so siblings don't see each other's resources.
    struct Context {
        std::vector<std::shared_ptr<ResourceDictionary>> scopes;
        // Empty under Load, which has no component; event attributes can't be connected then.
        std::weak_ptr<DependencyObject> component;
        // Where {x:Bind} expressions are collected. Null means that binding is not possible at
        // this place.
        std::shared_ptr<ComponentBindings> bindings;
        // The type against which a Setter's undotted property name is resolved; set while a Style
        // is being read.
        std::optional<std::type_index> styleTarget;
    };

    XamlLoader(std::shared_ptr<pugi::xml_document> document, std::string text)
        : _document(std::move(document)), _text(std::move(text)) {}

    IInspectable Create(const pugi::xml_node& node, Context& context);
    void Populate(const IInspectable& object, const pugi::xml_node& node, Context& context);

private:
    [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& message) const;
    std::string TypeNameOf(const pugi::xml_node& node, std::string_view qualified) const;
    std::string NamespaceOf(const pugi::xml_node& node, std::string_view prefix) const;
    const XamlTypeInfo& TypeOf(const pugi::xml_node& node, std::string_view qualified) const;
    std::type_index ObjectType(const IInspectable& object) const;
    void SetFromText(const IInspectable& object, const DependencyProperty& dp, std::string_view text, const pugi::xml_node& node,
                     Context& context);
    IInspectable ValueFromText(TypeName type, std::string_view text, const pugi::xml_node& node, Context& context);
    void AddBinding(const IInspectable& object, const DependencyProperty& dp, std::string_view text, const pugi::xml_node& node,
                    Context& context);
    void PropertyElement(const IInspectable& object, const pugi::xml_node& node, std::string_view propertyName, Context& context);
    void Content(const IInspectable& object, const pugi::xml_node& child, Context& context);
    IInspectable MakeTemplate(const pugi::xml_node& node, Context& context);
    IInspectable MakeSetter(const pugi::xml_node& node, Context& context);

    // Nodes are only handles into this document, so it must live as long as any node in use.
    std::shared_ptr<pugi::xml_document> _document;
    // The source text, kept to turn node offsets into line numbers for messages.
    std::string _text;
};

void XamlLoader::Fail(const pugi::xml_node& node, const std::string& message) const {
    // An unknown offset is -1, which becomes a huge unsigned value; the min below clamps it to the
    // end of the text.
    const auto offset = static_cast<std::size_t>(node.offset_debug());
    const auto line =
        1 + std::count(_text.begin(), _text.begin() + static_cast<std::ptrdiff_t>(std::min(offset, _text.size())), '\n');
    throw XamlParseException(message + " (line " + std::to_string(line) + ")");
}

// Walks from the node towards the root, so the nearest declaration wins. An undeclared prefix
// gives an empty string.
std::string XamlLoader::NamespaceOf(const pugi::xml_node& node, std::string_view prefix) const {
    const std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (const auto a = n.attribute(attribute.c_str())) return a.value();
    }
    return {};
}

// "prefix:Local" to a registered name: platform types by short name, "using:" namespaces by full name.
std::string XamlLoader::TypeNameOf(const pugi::xml_node& node, std::string_view qualified) const {
    const auto colon = qualified.find(':');
    if (colon == std::string_view::npos) return std::string(qualified);
    const std::string ns = NamespaceOf(node, qualified.substr(0, colon));
    const std::string local(qualified.substr(colon + 1));
    // With local declared as "using:My.App", "local:Card" becomes "My.App.Card". For other
    // namespaces the prefix is simply dropped, so "x:String" becomes "String".
    if (ns.rfind("using:", 0) == 0) return ns.substr(6) + "." + local;
    return local;
}

const XamlTypeInfo& XamlLoader::TypeOf(const pugi::xml_node& node, std::string_view qualified) const {
    const std::string name = TypeNameOf(node, qualified);
    const auto* info = XamlTypeRegistry::Find(name);
    if (!info) Fail(node, "Unknown type: " + name);
    return *info;
}

// Chooses the type under which properties and members are looked up. A registered dynamic type
// wins; otherwise the registry's match for the object is used, so an unregistered derived class
// can still be handled. With no match at all the object's own type is returned.
std::type_index XamlLoader::ObjectType(const IInspectable& object) const {
    if (const auto element = object.try_as<DependencyObject>()) {
        const DependencyObject& dynamic = *element;  // typeid of the object, not of a call's result
        if (const auto* info = XamlTypeRegistry::FindFor(object)) {
            if (XamlTypeRegistry::Find(std::type_index(typeid(dynamic)))) return typeid(dynamic);
            return info->type;
        }
        return typeid(dynamic);
    }
    const auto* info = XamlTypeRegistry::FindFor(object);
    return info ? info->type : object.Type();
}

// Makes an object and fills it completely before returning, so the parent receives it with its
// attributes and children already set.
IInspectable XamlLoader::Create(const pugi::xml_node& node, Context& context) {
    const std::string name = TypeNameOf(node, node.name());
    // These two need the context and can't go through a plain factory: a template postpones
    // reading its child, and a setter must know its property before it can convert the value.
    if (name == "DataTemplate") return MakeTemplate(node, context);
    if (name == "Setter") return MakeSetter(node, context);
    const auto& info = TypeOf(node, node.name());
    if (!info.create) Fail(node, "The type cannot be created from markup: " + name);
    IInspectable object = info.create();
    Populate(object, node, context);
    return object;
}

// Turns attribute text into a value of the given type. It does not know {x:Bind}, which only
// SetFromText handles, so a binding in a style setter or on a plain member fails as an unknown
// extension.
IInspectable XamlLoader::ValueFromText(TypeName type, std::string_view text, const pugi::xml_node& node, Context& context) {
    const std::string_view trimmed = Trimmed(text);
    // A leading "{}" marks literal text: "{}{0}" is not parsed as an extension, and the line
    // further down strips the mark and leaves "{0}".
    if (trimmed.size() >= 2 && trimmed.front() == '{' && trimmed.back() == '}' && trimmed.substr(0, 2) != "{}") {
        const Extension extension = ParseExtension(trimmed);
        if (extension.name == "StaticResource" || extension.name == "ThemeResource") {
            if (extension.positional.empty()) Fail(node, "A resource reference needs a key.");
            // Resolved once, while reading; a resource must already be in scope when it is
            // referenced. The value is returned as stored, without conversion to the requested
            // type.
            return FindResource(context.scopes, extension.positional[0]);
        }
        if (extension.name == "x:Null") return nullptr;
        Fail(node, "Unknown markup extension: " + extension.name);
    }
    if (trimmed.substr(0, 2) == "{}") text = trimmed.substr(2);
    try {
        return XamlTypeRegistry::FromText(type.Type, text);
    } catch (const FormatException& e) {
        // Rethrown as a parse error so that the message carries the line of the node.
        Fail(node, e.what());
    }
}

void XamlLoader::SetFromText(const IInspectable& object, const DependencyProperty& dp, std::string_view text,
                             const pugi::xml_node& node, Context& context) {
    const auto element = object.try_as<DependencyObject>();
    if (!element) Fail(node, "Only elements have the property " + dp.Name());
    // A binding must be caught before conversion: it is recorded for later and gives no value now.
    if (Trimmed(text).substr(0, 7) == "{x:Bind") {
        AddBinding(object, dp, text, node, context);
        return;
    }
    element->SetValue(dp, ValueFromText(dp.PropertyType(), text, node, context));
}

// Records a binding in the context; nothing is read from the source yet, because the component's
// named elements and data may not exist at this point.
void XamlLoader::AddBinding(const IInspectable& object, const DependencyProperty& dp, std::string_view text,
                            const pugi::xml_node& node, Context& context) {
    if (!context.bindings) Fail(node, "{x:Bind} needs a component or a template to bind to.");
    const Extension extension = ParseExtension(text);
    ComponentBindings::Binding binding;
    binding.target = object.try_as<DependencyObject>();
    // Kept by address, so the property object must outlive the bindings.
    binding.property = &dp;
    std::string path = extension.positional.empty() ? "" : extension.positional[0];
    // A named Path replaces a positional one. With neither, the path stays empty and the binding
    // yields the source object itself.
    if (const auto it = extension.named.find("Path"); it != extension.named.end()) path = it->second;
    if (!path.empty()) binding.path = SplitPath(path);
    if (const auto it = extension.named.find("Mode"); it != extension.named.end()) {
        if (it->second == "OneTime") binding.mode = BindingMode::OneTime;
        else if (it->second == "OneWay") binding.mode = BindingMode::OneWay;
        else if (it->second == "TwoWay") binding.mode = BindingMode::TwoWay;
        else Fail(node, "Unknown binding mode: " + it->second);
    }
    if (const auto it = extension.named.find("Converter"); it != extension.named.end()) {
        // The nested braces survived the first parse as plain text. Only the key is stored, and
        // FindConverter resolves it on each application.
        const Extension reference = ParseExtension(it->second);
        if (reference.name != "StaticResource" || reference.positional.empty())
            Fail(node, "A converter is given as {StaticResource key}.");
        binding.converterKey = reference.positional[0];
    }
    if (const auto it = extension.named.find("ConverterParameter"); it != extension.named.end()) {
        binding.converterParameter = box_value(it->second);
    }
    // Both names fill the same slot. When both are given, FallbackValue is read last and wins.
    for (const char* absent : {"TargetNullValue", "FallbackValue"}) {
        if (const auto it = extension.named.find(absent); it != extension.named.end()) {
            binding.absentValue = ValueFromText(dp.PropertyType(), it->second, node, context);
            binding.hasAbsentValue = true;
        }
    }
    context.bindings->Add(std::move(binding));
    // The hook is given an index, since more bindings are still being added after this one.
    if (context.bindings->_bindings.back().mode == BindingMode::TwoWay)
        context.bindings->HookWriteBack(context.bindings->Count() - 1);
}

// Fills an object from its markup in a fixed order: resources, a style's target type, attributes,
// then text and child elements. Each stage may depend on the ones before it. Scopes pushed here
// are removed at the end.
void XamlLoader::Populate(const IInspectable& object, const pugi::xml_node& node, Context& context) {
    const std::type_index type = ObjectType(object);
    const auto element = object.try_as<DependencyObject>();
    const auto framework = object.try_as<FrameworkElement>();
    const std::size_t scopeDepth = context.scopes.size();
    const std::string ownName = TypeNameOf(node, node.name());

    // Resources first: attributes and content of the same element may use them.
    for (const auto& child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string childName = child.name();
        const auto dot = childName.find('.');
        if (dot != std::string::npos && childName.substr(dot + 1) == "Resources") {
            if (!framework) Fail(child, "Only framework elements hold resources.");
            // Pushed before the entries are read, so one resource can refer to another already in
            // the dictionary.
            context.scopes.push_back(framework->Resources());
            PropertyElement(object, child, "Resources", context);
        }
    }
    // An object may bring resources that were not written as an element here. They join the scopes
    // only if the loop above has not already pushed the dictionary.
    if (framework && context.scopes.size() == scopeDepth && framework->Resources()->Size() > 0)
        context.scopes.push_back(framework->Resources());

    // Must precede the children: the style's setters use this type to find their properties. The
    // attribute loop skips TargetType for this reason.
    if (const auto style = object.try_as<Style>()) {
        if (const auto target = node.attribute("TargetType")) {
            const auto& info = TypeOf(node, target.value());
            style->TargetType(TypeName{info.type});
            context.styleTarget = info.type;
        }
    }

    for (const auto& attribute : node.attributes()) {
        const std::string name = attribute.name();
        const std::string_view value = attribute.value();
        if (name == "xmlns" || name.rfind("xmlns:", 0) == 0 || name == "TargetType") continue;
        const auto colon = name.find(':');
        if (colon != std::string::npos && NamespaceOf(node, name.substr(0, colon)) == XamlNamespace) {
            const std::string directive = name.substr(colon + 1);
            if (directive == "Name") {
                if (framework) {
                    // Set as the element's own name, which is how FindName can later resolve a
                    // binding path that begins with it.
                    framework->Name(std::string(value));
                } else if (const auto* member = XamlTypeRegistry::FindMember(type, "Name")) {
                    member->set(object, box_value(std::string(value)));
                } else {
                    Fail(node, "x:Name needs a framework element.");
                }
            } else if (directive != "Key" && directive != "Class" && directive != "DataType" && directive != "Uid") {
                Fail(node, "Unknown directive: " + name);
            }
            continue;
        }
        if (colon != std::string::npos && name.find('.') == std::string::npos) {
            const std::string ns = NamespaceOf(node, name.substr(0, colon));
            if (ns.rfind("using:", 0) != 0) continue;  // designer-only namespaces (d:, mc:)
        }
        const auto dot = name.find('.');
        if (dot != std::string::npos) {
            // An attached property is looked up on the type that owns it, not on this object:
            // "Grid.Row" is the property Row of Grid.
            const auto& owner = TypeOf(node, std::string_view(name).substr(0, dot));
            const auto* dp = XamlTypeRegistry::FindProperty(owner.type, std::string_view(name).substr(dot + 1));
            if (!dp) Fail(node, "Unknown attached property: " + name);
            SetFromText(object, *dp, value, node, context);
            continue;
        }
        // Tried in order: dependency property, plain member, event. Only the first goes through
        // SetFromText and can therefore be bound.
        if (const auto* dp = XamlTypeRegistry::FindProperty(type, name)) {
            SetFromText(object, *dp, value, node, context);
        } else if (const auto* member = XamlTypeRegistry::FindMember(type, name)) {
            member->set(object, ValueFromText(member->type, value, node, context));
        } else if (XamlTypeRegistry::HasEvent(type, name)) {
            // Without a component the cast receives null and gives null, so the check below
            // reports the handler instead of dropping it.
            auto* connector = dynamic_cast<IComponentConnector*>(context.component.lock().get());
            if (!connector || !element) Fail(node, "No page to connect the handler " + std::string(value) + " to.");
            connector->Connect(name, value, element);
        } else {
            Fail(node, "Unknown member " + name + " on " + ownName);
        }
    }

    for (const auto& child : node.children()) {
        if (child.type() == pugi::node_pcdata) {
            const std::string_view text = Trimmed(child.value());
            // Skips the whitespace between child elements, which would otherwise fail on types
            // that take no text.
            if (text.empty()) continue;
            const auto* dp = XamlTypeRegistry::FindProperty(type, XamlTypeRegistry::ContentProperty(type));
            if (!dp) Fail(node, ownName + " takes no text.");
            // Text goes the same way as an attribute, so an extension or a binding can be written
            // as element content too.
            SetFromText(object, *dp, text, node, context);
            continue;
        }
        if (child.type() != pugi::node_element) continue;
        const std::string childName = child.name();
        const auto dot = childName.find('.');
        if (dot != std::string::npos) {
            const std::string property = childName.substr(dot + 1);
            // Resources were read in the first loop; reading them again here would create each
            // entry twice.
            if (property != "Resources") PropertyElement(object, child, property, context);
            continue;
        }
        Content(object, child, context);
    }
    // Left until the children exist, since state setters name their target elements by text.
    if (framework) VisualStateManager::ApplyPendingSetters(*framework);
    // Drops whatever was pushed for this element, so its resources are not visible to its
    // siblings.
    context.scopes.resize(scopeDepth);
    if (object.Is<Style>()) context.styleTarget.reset();
}

// Handles the <Owner.Property> form. A collection property receives each child element with its
// key, which is empty when none is given; any other property takes at most one element.
void XamlLoader::PropertyElement(const IInspectable& object, const pugi::xml_node& node, std::string_view propertyName,
                                 Context& context) {
    const std::type_index type = ObjectType(object);
    if (const auto* add = XamlTypeRegistry::FindCollection(type, propertyName)) {
        for (const auto& child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            const std::string key = child.attribute("x:Key").value();
            (*add)(object, Create(child, context), key);
        }
        return;
    }
    pugi::xml_node valueNode;
    for (const auto& child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (valueNode) Fail(child, "The property " + std::string(propertyName) + " takes one value.");
        valueNode = child;
    }
    // A property element with no child element sets an empty value.
    IInspectable value = valueNode ? Create(valueNode, context) : IInspectable();
    if (const auto* dp = XamlTypeRegistry::FindProperty(type, propertyName)) {
        object.as<DependencyObject>()->SetValue(*dp, std::move(value));
    } else if (const auto* member = XamlTypeRegistry::FindMember(type, propertyName)) {
        member->set(object, value);
    } else {
        Fail(node, "Unknown property element: " + std::string(node.name()));
    }
}

// Places a child element written directly inside its parent. A dictionary comes first because it
// needs a key for each entry; then the content property decides between adding to a collection and
// setting a single value.
void XamlLoader::Content(const IInspectable& object, const pugi::xml_node& child, Context& context) {
    const std::type_index type = ObjectType(object);
    const std::string content = XamlTypeRegistry::ContentProperty(type);
    if (const auto dictionary = object.try_as<ResourceDictionary>()) {
        const std::string key = child.attribute("x:Key").value();
        if (key.empty()) Fail(child, "A resource needs an x:Key.");
        dictionary->Insert(key, Create(child, context));
        return;
    }
    if (content.empty()) Fail(child, "This element takes no content.");
    if (const auto* add = XamlTypeRegistry::FindCollection(type, content)) {
        (*add)(object, Create(child, context), child.attribute("x:Key").value());
        return;
    }
    const auto* dp = XamlTypeRegistry::FindProperty(type, content);
    if (!dp) Fail(child, "Unknown content property " + content);
    object.as<DependencyObject>()->SetValue(*dp, Create(child, context));
}

// Reads the two forms of a setter. One with Target belongs to a visual state and keeps its value
// as text, because the property's type is not known yet. One with Property is resolved and
// converted at once.
IInspectable XamlLoader::MakeSetter(const pugi::xml_node& node, Context& context) {
    if (const auto target = node.attribute("Target")) {
        // A visual state's setter: the element and its property are found when the state applies.
        const std::string path = target.value();
        // The last dot separates the property: "Box.Opacity" gives the element Box and the
        // property Opacity.
        const auto dot = path.rfind('.');
        if (dot == std::string::npos) Fail(node, "A setter target is written Element.Property.");
        return IInspectable(std::make_shared<StateSetter>(TargetPropertyPath{path.substr(0, dot), path.substr(dot + 1)},
                                                          box_value(std::string(node.attribute("Value").value()))));
    }
    const std::string property = node.attribute("Property").value();
    const auto dot = property.find('.');
    const DependencyProperty* dp = nullptr;
    // A dotted name such as "Grid.Row" names its own owner, so it works without a style target; a
    // plain name depends on it.
    if (dot != std::string::npos) {
        dp = XamlTypeRegistry::FindProperty(TypeOf(node, property.substr(0, dot)).type, property.substr(dot + 1));
    } else if (context.styleTarget) {
        dp = XamlTypeRegistry::FindProperty(*context.styleTarget, property);
    }
    if (!dp) Fail(node, "Unknown setter property: " + property);
    return IInspectable(
        std::make_shared<Setter>(*dp, ValueFromText(dp->PropertyType(), node.attribute("Value").value(), node, context)));
}

// Checks only that there is at most one root element. Its contents are read when an instance is
// made, so errors inside a template surface then and not while the page loads.
IInspectable XamlLoader::MakeTemplate(const pugi::xml_node& node, Context& context) {
    pugi::xml_node root;
    for (const auto& child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (root) Fail(child, "A template has one root element.");
        root = child;
    }
    // An empty template is allowed and gets no factory.
    if (!root) return IInspectable(std::make_shared<DataTemplate>());
    // Each instance is read from the markup again, with the resources and page in scope where it was written.
    auto self = std::make_shared<XamlLoader>(*this);
    // Weak: the dictionaries in scope often hold this very template.
    std::vector<std::weak_ptr<ResourceDictionary>> scopes(context.scopes.begin(), context.scopes.end());
    // The factory may run many times after this loader is gone. The copied loader in self shares
    // the document and thereby keeps root valid; the component is held weakly.
    return IInspectable(std::make_shared<DataTemplate>([self, root, scopes,
                                                        component = context.component]() -> std::shared_ptr<UIElement> {
        // Each instance starts with a fresh context, so no style target or page bindings leak into
        // it.
        Context instance{{}, component, nullptr, std::nullopt};
        for (const auto& weak : scopes) {
            // A dictionary that has been destroyed is left out; the others keep their order, so
            // inner scopes are still searched first.
            if (auto scope = weak.lock()) instance.scopes.push_back(std::move(scope));
        }
        // Created without a root object: the values come from the data context passed to
        // ApplyFrom, and Initialize, Update and Refresh return early.
        auto templateBindings = std::make_shared<ComponentBindings>(std::weak_ptr<DependencyObject>());
        instance.bindings = templateBindings;
        const IInspectable created = self->Create(root, instance);
        auto element = created.try_as<UIElement>();
        if (!element) throw XamlParseException("A template's root must be an element.");
        if (templateBindings->Count() > 0) {
            // Template bindings take their values whenever the root is given another item.
            element->RegisterPropertyChangedCallback(FrameworkElement::DataContextProperty(),
                                                     [templateBindings](DependencyObject& sender, const DependencyProperty& dp) {
                                                         templateBindings->ApplyFrom(sender.GetValue(dp));
                                                     });
        }
        return element;
    }));
}

// ComponentBindings

ComponentBindings::~ComponentBindings() {
    // Ends each subscription made by Follow, so the sources don't keep handlers for bindings that
    // are gone.
    for (auto& [owner, unsubscribe] : _subscriptions) {
        (void)owner;
        if (unsubscribe) unsubscribe();
    }
}

namespace {

// Reads one path segment. Registered bindable properties come first, then named elements, then
// dependency properties, so an earlier kind hides a later one of the same name. A name found
// nowhere throws.
IInspectable GetMember(const IInspectable& object, const std::string& name, bool isRoot) {
    IInspectable value;
    if (Data::BindableRegistry::TryGetValue(object, name, value)) return value;
    if (const auto element = object.try_as<DependencyObject>()) {
        // Named elements can only begin a path: in "Box.Text" Box may be an element's name, while
        // Text must be a property.
        if (isRoot) {
            if (const auto framework = object.try_as<FrameworkElement>()) {
                if (auto named = framework->FindName(name); !named.IsNull()) return named;
            }
        }
        const DependencyObject& dynamic = *element;  // typeid of the object, not of a call's result
        // The exact type is tried first, then the type the registry matches to the object, so
        // properties of a registered base remain reachable.
        if (const auto* dp = XamlTypeRegistry::FindProperty(typeid(dynamic), name)) return element->GetValue(*dp);
        if (const auto* info = XamlTypeRegistry::FindFor(object)) {
            if (const auto* dp = XamlTypeRegistry::FindProperty(info->type, name)) return element->GetValue(*dp);
        }
    }
    throw XamlParseException("The binding source has no property " + name);
}

// The writing counterpart of GetMember. It reports an unknown name by returning false instead of
// throwing, and it does not consider named elements, which can't be assigned.
bool SetMember(const IInspectable& object, const std::string& name, const IInspectable& value) {
    if (Data::BindableRegistry::TrySetValue(object, name, value)) return true;
    if (const auto element = object.try_as<DependencyObject>()) {
        const auto* info = XamlTypeRegistry::FindFor(object);
        if (const auto* dp = info ? XamlTypeRegistry::FindProperty(info->type, name) : nullptr) {
            element->SetValue(*dp, value);
            return true;
        }
    }
    return false;
}

}  // namespace

// Looked up at every application: the component's own resources first, then the application's.
std::shared_ptr<Data::IValueConverter> ComponentBindings::FindConverter(const std::string& key) const {
    IInspectable converterObject;
    // Bindings of a template have no root, so for them the search starts at the application's
    // resources.
    const auto root = std::dynamic_pointer_cast<FrameworkElement>(_root.lock());
    if (root && root->Resources()->HasKey(key)) {
        converterObject = root->Resources()->Lookup(key);
    } else if (const auto* app = Application::Current(); app && app->Resources()->HasKey(key)) {
        converterObject = app->Resources()->Lookup(key);
    } else {
        throw XamlParseException("Cannot find a resource with the given key: " + key);
    }
    auto converter = converterObject.try_as<Data::IValueConverter>();
    if (!converter) throw XamlParseException("The resource " + key + " is not a value converter.");
    return converter;
}

// Walks all segments but the last: for A.B.C it returns the object in B, on which C is then read
// or written. A null on the way ends the walk and is returned; a path of one segment returns the
// start.
IInspectable ComponentBindings::ResolveOwner(const Binding& binding, const IInspectable& start) const {
    IInspectable owner = start;
    for (std::size_t i = 0; i + 1 < binding.path.size() && !owner.IsNull(); ++i)
        owner = GetMember(owner, binding.path[i], i == 0);
    return owner;
}

// Evaluates the path from the start object and stores the result in the target. Initialize,
// Update, Refresh and ApplyFrom all end here; a target that no longer exists is skipped.
void ComponentBindings::Apply(Binding& binding, const IInspectable& start) {
    const auto target = binding.target.lock();
    if (!target) return;
    IInspectable value = start;
    if (!binding.path.empty()) {
        const IInspectable owner = ResolveOwner(binding, start);
        value = owner.IsNull() ? IInspectable() : GetMember(owner, binding.path.back(), binding.path.size() == 1);
    }
    const TypeName targetType = binding.property->PropertyType();
    // A null may come from the last property or from any step before it. It takes the absent
    // value, or else the property's default, and does not pass through the converter.
    if (value.IsNull()) {
        value = binding.hasAbsentValue ? binding.absentValue : binding.property->GetMetadata().DefaultValue();
    } else if (!binding.converterKey.empty()) {
        const auto converter = FindConverter(binding.converterKey);
        value = converter->Convert(value, targetType, binding.converterParameter, "");
    }
    // The source's type may differ from the property's, so the value is converted even after a
    // value converter has run.
    target->SetValue(*binding.property, XamlTypeRegistry::ConvertForTarget(value, targetType.Type));
}

// Subscribes to an object's change notifications once, however many bindings read from it; Refresh
// sorts out which of them are affected. Objects without an identity are not followed.
void ComponentBindings::Follow(const IInspectable& owner) {
    const void* identity = owner.Identity();
    if (!identity) return;
    for (const auto& [followed, unsubscribe] : _subscriptions) {
        (void)unsubscribe;
        if (followed == identity) return;
    }
    // Held weakly so that a subscription doesn't keep the bindings alive. shared_from_this
    // requires this object to be owned by a shared_ptr.
    std::weak_ptr<ComponentBindings> weak = shared_from_this();
    auto unsubscribe = Data::BindableRegistry::Subscribe(owner, [weak, identity](const std::string& name) {
        if (const auto self = weak.lock()) self->Refresh(identity, name);
    });
    _subscriptions.emplace_back(identity, std::move(unsubscribe));
}

// Applies each binding for the first time and starts following the sources. It runs once, and all
// bindings must have been added before it, because _owners is sized here and indexed in step with
// _bindings.
void ComponentBindings::Initialize() {
    if (_initialized) return;
    const auto root = _root.lock();
    if (!root) return;
    const IInspectable start = root->AsInspectable();
    _owners.assign(_bindings.size(), nullptr);
    for (std::size_t i = 0; i < _bindings.size(); ++i) {
        Apply(_bindings[i], start);
        // Such bindings keep a null owner, which no notification matches, so they are not
        // refreshed.
        if (_bindings[i].mode == BindingMode::OneTime || _bindings[i].path.empty()) continue;
        const IInspectable owner = _bindings[i].path.size() == 1 ? start : ResolveOwner(_bindings[i], start);
        _owners[i] = owner.Identity();
        Follow(owner);
    }
    // Set last on purpose: the first values written to TwoWay targets trigger WriteBack, which
    // ignores them while this is false.
    _initialized = true;
}

// Applies each binding again, OneTime ones included, but leaves the subscriptions as they are.
void ComponentBindings::Update() {
    const auto root = _root.lock();
    if (!root) return;
    for (auto& binding : _bindings) Apply(binding, root->AsInspectable());
}

// Handles a change reported by a followed object. A binding is affected if that object owns its
// last segment: for User.Name, a change of Name on the User object.
void ComponentBindings::Refresh(const void* source, const std::string& propertyName) {
    const auto root = _root.lock();
    if (!root || !_initialized) return;
    for (std::size_t i = 0; i < _bindings.size(); ++i) {
        auto& binding = _bindings[i];
        if (binding.mode == BindingMode::OneTime || _owners[i] != source) continue;
        // An empty name means that any property may have changed. The path can't be empty here,
        // since bindings with an empty path have no owner to match.
        if (!propertyName.empty() && binding.path.back() != propertyName) continue;
        Apply(binding, root->AsInspectable());
    }
}

// Uses the given object as the start in place of a root. A null data context is fine: bindings
// then fall back to their absent or default values.
void ComponentBindings::ApplyFrom(const IInspectable& dataContext) {
    for (auto& binding : _bindings) Apply(binding, dataContext);
}

// Listens to the target property of a TwoWay binding. The callback stores an index and a weak
// reference, so it neither depends on where the binding lies nor prolongs the life of the
// bindings.
void ComponentBindings::HookWriteBack(std::size_t index) {
    const auto target = _bindings[index].target.lock();
    if (!target) return;
    std::weak_ptr<ComponentBindings> weak = weak_from_this();
    target->RegisterPropertyChangedCallback(*_bindings[index].property,
                                            [weak, index](DependencyObject&, const DependencyProperty&) {
                                                if (const auto self = weak.lock()) self->WriteBack(index);
                                            });
}

// Carries a changed target value back to the source, through ConvertBack if there is a converter.
// With an empty path there is no property to write to.
void ComponentBindings::WriteBack(std::size_t index) {
    const auto root = _root.lock();
    if (!root || !_initialized) return;
    auto& binding = _bindings[index];
    const auto target = binding.target.lock();
    if (!target || binding.path.empty()) return;
    IInspectable value = target->GetValue(*binding.property);
    if (!binding.converterKey.empty()) {
        value = FindConverter(binding.converterKey)
                    ->ConvertBack(value, binding.property->PropertyType(), binding.converterParameter, "");
    }
    // Resolved anew, so the value goes to the object that the path reaches now. If a step is null,
    // nothing is written.
    const IInspectable owner = ResolveOwner(binding, root->AsInspectable());
    if (!owner.IsNull()) SetMember(owner, binding.path.back(), value);
}

// XamlReader

namespace {

// Returns the document along with its root, because the node is valid only while the document
// exists. pugixml copies the buffer, so the text need not outlive the call.
std::pair<std::shared_ptr<pugi::xml_document>, pugi::xml_node> Parse(const std::string& text) {
    auto document = std::make_shared<pugi::xml_document>();
    const auto result = document->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        const auto line =
            1 + std::count(text.begin(),
                           text.begin() + std::min<std::ptrdiff_t>(result.offset, static_cast<std::ptrdiff_t>(text.size())),
                           '\n');
        throw XamlParseException(std::string(result.description()) + " (line " + std::to_string(line) + ")");
    }
    const auto root = document->document_element();
    if (!root) throw XamlParseException("The markup has no root element.");
    return {document, root};
}

}  // namespace

// The context has no component and no bindings, so outside templates {x:Bind} and event attributes
// are errors here.
IInspectable XamlReader::Load(std::string_view xaml) {
    std::string text(xaml);
    auto [document, root] = Parse(text);
    XamlLoader loader(document, text);
    XamlLoader::Context context;
    return loader.Create(root, context);
}

// Fills the given object through Populate instead of creating one, so the root tag does not lead
// to a second instance. The returned bindings still have to be initialized; for a framework
// element its Loading event does that.
std::shared_ptr<ComponentBindings> XamlReader::LoadComponent(const std::shared_ptr<DependencyObject>& component,
                                                             std::string_view xaml) {
    if (!component) throw ArgumentNullException("component");
    std::string text(xaml);
    auto [document, root] = Parse(text);
    XamlLoader loader(document, text);
    auto bindings = std::make_shared<ComponentBindings>(component);
    XamlLoader::Context context{{}, component, bindings, std::nullopt};
    loader.Populate(component->AsInspectable(), root, context);
    if (const auto framework = std::dynamic_pointer_cast<FrameworkElement>(component)) {
        // The handler owns the bindings, which reach the component only weakly, so the two don't
        // keep each other alive.
        framework->Loading([bindings](const IInspectable&, const IInspectable&) { bindings->Initialize(); });
    }
    return bindings;
}

// AppPackage

namespace {

// Created on first use, so texts can be registered during static initialization. The transparent
// comparator lets ReadText search with a string_view.
std::map<std::string, std::string, std::less<>>& Texts() {
    static std::map<std::string, std::string, std::less<>> texts;
    return texts;
}

std::string& PackageFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

// Registering the same URI again replaces the earlier text.
void AppPackage::RegisterText(const std::string& uri, std::string text) { Texts()[uri] = std::move(text); }

void AppPackage::Folder(std::string folder) { PackageFolder() = std::move(folder); }

// A registered text wins over a file and may have any URI. Otherwise the URI must start with the
// ms-appx scheme, and the rest is a path in the package folder; failures throw
// FileNotFoundException with the URI.
std::string AppPackage::ReadText(std::string_view uri) {
    if (const auto it = Texts().find(uri); it != Texts().end()) return it->second;
    constexpr std::string_view scheme = "ms-appx:///";
    if (uri.substr(0, scheme.size()) != scheme) throw FileNotFoundException(std::string(uri));
    std::filesystem::path folder = PackageFolder();
    if (folder.empty()) {
        std::error_code error;
        // With no folder set, the directory of the running executable is used, found through
        // Linux's /proc link.
        folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    }
    const auto relative = std::filesystem::path(std::string(uri.substr(scheme.size()))).lexically_normal();
    if (relative.empty() || *relative.begin() == "..") throw FileNotFoundException(std::string(uri));
    // Binary mode returns the bytes as stored, with no newline translation.
    std::ifstream file(folder / relative, std::ios::binary);
    if (!file) throw FileNotFoundException(std::string(uri));
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace Platform::Xaml::Markup
