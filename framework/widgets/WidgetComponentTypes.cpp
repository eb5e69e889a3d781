/*
 * Tells the component registry how to fill and copy the framework's widget components. Each
 * registration gives a type name, a reader that sets a component from a FieldReader, and a copier
 * that carries the same settings from one component to another. An absent field keeps the value
 * the component already has, and bad values are reported through f.fail. The helpers at the top
 * handle enums, child paths, graphics and script names for both directions. A new field has to go
 * into both functions, since a copier transfers just what it lists.
 */
#include "framework/widgets/WidgetComponentTypes.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Material.h"
#include "engine/ui/RecyclingScrollView.h"
#include "framework/widgets/ButtonDisableGray.h"
#include "framework/widgets/ChangeDragEvent.h"
#include "framework/widgets/Clickable.h"
#include "framework/widgets/FragmentScroll.h"
#include "framework/widgets/ModelYaw.h"
#include "framework/widgets/NButton.h"
#include "framework/widgets/PVPTableView.h"
#include "framework/widgets/ScrollDragOneByOne.h"
#include "framework/widgets/TabGroupView.h"
#include "framework/widgets/ColliderHudContainer.h"
#include "framework/widgets/CountDownFormatTime.h"
#include "framework/widgets/DynamicScrollViewItem.h"
#include "framework/widgets/FollowWorldObject.h"
#include "framework/widgets/IntroInfoSender.h"
#include "framework/widgets/ListView.h"
#include "framework/widgets/ModelView.h"
#include "framework/widgets/PassportLevelItem.h"
#include "framework/widgets/PriorityVisibleGroup.h"
#include "framework/widgets/Radar.h"
#include "framework/widgets/Touchable.h"
#include "framework/widgets/Touchable3DGrid.h"

namespace bv::fw {

namespace {

// Turns a field's text into an enum value by a linear search of a name table. An absent field
// gives the fallback, but a present one must match a name exactly, including case: "vertical" does
// not match "Vertical". N is deduced from the table, so a table can grow without a change here.
template <class E, size_t N>
E ReadEnum(FieldReader& f, const std::string& field, const std::pair<const char*, E> (&names)[N], E fallback) {
    if (!f.has(field)) return fallback;
    std::string v = f.getString(field);
    std::string all;
    for (auto& [name, value] : names) {
        if (v == name) return value;
        // Gathers the names passed so far for the error text. It is complete only when the loop
        // ends without a match, as in "'Diagonal' is not one of Vertical, Horizontal".
        all += (all.empty() ? "" : ", ") + std::string(name);
    }
    // No value is returned after this, so the function relies on fail not coming back. The checks
    // in the readers below lean on the same rule.
    f.fail(field, "'" + v + "' is not one of " + all);
}

// Sets the reference by path text and leaves it untouched when the field is absent, so a path set
// earlier survives.
template <class T>
void ReadPath(FieldReader& f, const std::string& field, ChildReference<T>& ref) {
    if (f.has(field)) ref.setPath(f.getString(field));
}

// Reads a list of child paths. An absent field keeps the present list, while an empty array
// empties it, so the two are not the same in the data. Each element has to be a string.
template <class T>
void ReadPaths(FieldReader& f, const std::string& field, std::vector<ChildReference<T>>& refs) {
    const nlohmann::json* v = f.getJson(field);
    if (!v) return;
    if (!v->is_array()) f.fail(field, "expected an array of child paths");
    // The new list replaces the old one. Without this, reading into a component that already has
    // entries would append to them.
    refs.clear();
    for (const auto& p : *v) {
        if (!p.is_string()) f.fail(field, "expected an array of child paths");
        refs.emplace_back().setPath(p.get<std::string>());
    }
}

// Rebuilds dst from src, one reference for each, in the same order. The owner is the component
// that src belongs to, and it goes to copyFrom with each reference; the callers pass the source,
// not the destination.
template <class T>
void CopyPaths(std::vector<ChildReference<T>>& dst, const std::vector<ChildReference<T>>& src, const Component* owner) {
    dst.clear();
    for (const auto& r : src) dst.emplace_back().copyFrom(r, owner);
}

// Fields shared by the components that are graphics. Their readers call this first and then read
// what is their own.
void ReadGraphic(Graphic& g, FieldReader& f) {
    g.setColor(f.getColor("color", g.color()));
    // A missing material does not clear the one the graphic has; the setter runs only when an
    // asset came back.
    if (auto m = f.getAsset<Material>("material")) g.setMaterial(m);
    g.setRaycastTarget(f.getBool("raycastTarget", g.raycastTarget()));
}

// The counterpart of ReadGraphic. Here the material is set even when it is null, so the
// destination ends up with the same state as the source.
void CopyGraphic(Graphic& d, const Graphic& s) {
    d.setColor(s.color());
    d.setMaterial(s.material());
    d.setRaycastTarget(s.raycastTarget());
}

// Works for each type with public moduleName and viewName members, without the types needing a
// common base here. Types with a viewName alone read it themselves.
template <class V>
void ReadViewNames(V& v, FieldReader& f) {
    v.moduleName = f.getString("moduleName", v.moduleName);
    v.viewName = f.getString("viewName", v.viewName);
}

// Keeps to the same two members as ReadViewNames; a member added to one belongs in the other as
// well.
template <class V>
void CopyViewNames(V& d, const V& s) {
    d.moduleName = s.moduleName;
    d.viewName = s.viewName;
}

// The strings in these tables are the spellings accepted in component data, so changing one makes
// data that uses the old spelling fail in ReadEnum. A new enum value cannot be chosen from data
// until it has a row here.
constexpr std::pair<const char*, ListViewOrientation> kOrientations[] = {{"Vertical", ListViewOrientation::Vertical},
                                                                         {"Horizontal", ListViewOrientation::Horizontal}};
constexpr std::pair<const char*, CountDownFormatTime::FormatTypeEnum> kFormatTypes[] = {
    {"All_Sec", CountDownFormatTime::FormatTypeEnum::All_Sec},
    {"Day_Hour_Min_Sec", CountDownFormatTime::FormatTypeEnum::Day_Hour_Min_Sec},
    {"Hour_Min_Sec", CountDownFormatTime::FormatTypeEnum::Hour_Min_Sec}};
constexpr std::pair<const char*, TableDataType> kTableTypes[] = {{"CanUse", TableDataType::CanUse},
                                                                 {"CantUse", TableDataType::CantUse}};
constexpr std::pair<const char*, IntroInfoSender::IntroPoint> kIntroPoints[] = {
    {"m_RankListBtn", IntroInfoSender::IntroPoint::m_RankListBtn},
    {"m_Close", IntroInfoSender::IntroPoint::m_Close},
    {"PVEAIBtn", IntroInfoSender::IntroPoint::PVEAIBtn}};

// Registers the list view, its cells and the scroll items. ListCellView and ListCellItemView take
// the same three settings but are registered separately, as each name stands for its own type.
void RegisterLists(ComponentRegistry& r) {
    r.Register<ListView>(
        "ListView",
        [](ListView& l, FieldReader& f) {
            ReadViewNames(l, f);
            ReadPath(f, "m_ScrollBar", l.m_ScrollBar);
            l.m_MediatorAlias = f.getString("m_MediatorAlias", l.m_MediatorAlias);
            l.m_CellSize = f.getFloat("m_CellSize", l.m_CellSize);
            // Checked after the read, so it covers the component's own default as well as a value
            // from the data. Zero fails too.
            if (l.m_CellSize <= 0) f.fail("m_CellSize", "must be positive");
            l.m_CellSpacing = f.getFloat("m_CellSpacing", l.m_CellSpacing);
            l.m_GridItemMode = f.getBool("m_GridItemMode", l.m_GridItemMode);
            l.m_ExpandMode = f.getBool("m_ExpandMode", l.m_ExpandMode);
            l.m_CellItemCount = f.getInt("m_CellItemCount", l.m_CellItemCount);
            // Needs m_GridItemMode to have been read already, so the order of these lines matters.
            // Outside grid mode the count may be zero or less: a count of 0 passes with the mode
            // off and fails with it on.
            if (l.m_GridItemMode && l.m_CellItemCount <= 0) f.fail("m_CellItemCount", "must be positive in grid mode");
            l.m_StartPadding = f.getFloat("m_StartPadding", l.m_StartPadding);
            l.m_EndPadding = f.getFloat("m_EndPadding", l.m_EndPadding);
            l.m_DefaultSiblingIndex = f.getInt("m_DefaultSiblingIndex", l.m_DefaultSiblingIndex);
            l.m_Orientation = ReadEnum(f, "m_Orientation", kOrientations, l.m_Orientation);
        },
        [](ListView& d, const ListView& s) {
            CopyViewNames(d, s);
            // References to children go through copyFrom with the source component, unlike the
            // plain values below, which are simply assigned.
            d.m_ScrollBar.copyFrom(s.m_ScrollBar, &s);
            d.m_MediatorAlias = s.m_MediatorAlias;
            d.m_CellSize = s.m_CellSize;
            d.m_CellSpacing = s.m_CellSpacing;
            d.m_GridItemMode = s.m_GridItemMode;
            d.m_ExpandMode = s.m_ExpandMode;
            d.m_CellItemCount = s.m_CellItemCount;
            d.m_StartPadding = s.m_StartPadding;
            d.m_EndPadding = s.m_EndPadding;
            d.m_DefaultSiblingIndex = s.m_DefaultSiblingIndex;
            d.m_Orientation = s.m_Orientation;
        });
    r.Register<ListCellView>(
        "ListCellView",
        [](ListCellView& c, FieldReader& f) {
            ReadViewNames(c, f);
            c.m_MediatorAlias = f.getString("m_MediatorAlias", c.m_MediatorAlias);
        },
        [](ListCellView& d, const ListCellView& s) {
            CopyViewNames(d, s);
            d.m_MediatorAlias = s.m_MediatorAlias;
        });
    r.Register<ListCellItemView>(
        "ListCellItemView",
        [](ListCellItemView& c, FieldReader& f) {
            ReadViewNames(c, f);
            c.m_MediatorAlias = f.getString("m_MediatorAlias", c.m_MediatorAlias);
        },
        [](ListCellItemView& d, const ListCellItemView& s) {
            CopyViewNames(d, s);
            d.m_MediatorAlias = s.m_MediatorAlias;
        });
    // The empty functions mean that this type has no settings to read or copy; it is registered so
    // that its name is known to the registry.
    r.Register<DynamicScrollViewItem>(
        "DynamicScrollViewItem", [](DynamicScrollViewItem&, FieldReader&) {}, [](DynamicScrollViewItem&, const DynamicScrollViewItem&) {});
    r.Register<PassportLevelItem>(
        "PassportLevelItem", [](PassportLevelItem&, FieldReader&) {}, [](PassportLevelItem&, const PassportLevelItem&) {});
}

// Registers the grey effects, the countdown, the visibility group with its items, and the radar
// graphic.
void RegisterControls(ComponentRegistry& r) {
    // Both functions use the setter instead of writing the flag, because the setter also applies
    // the materials. The first such call collects the graphics if Awake has not done so yet, so
    // reading or copying this setting already touches the graphics.
    r.Register<UIGray>(
        "UIGray", [](UIGray& g, FieldReader& f) { g.setIsGray(f.getBool("IsGray", g.IsGray())); },
        [](UIGray& d, const UIGray& s) { d.setIsGray(s.IsGray()); });
    r.Register<ButtonDisableGray>(
        "ButtonDisableGray", [](ButtonDisableGray&, FieldReader&) {}, [](ButtonDisableGray&, const ButtonDisableGray&) {});
    r.Register<CountDownFormatTime>(
        "CountDownFormatTime",
        [](CountDownFormatTime& c, FieldReader& f) {
            c.TotalSeconds = f.getInt("TotalSeconds", c.TotalSeconds);
            // The present FormatType is the fallback, so data without this field keeps the
            // component's own choice; the two format strings after it work the same way.
            c.FormatType = ReadEnum(f, "FormatType", kFormatTypes, c.FormatType);
            c.Format = f.getString("Format", c.Format);
            c.LessOneDayFormat = f.getString("LessOneDayFormat", c.LessOneDayFormat);
        },
        [](CountDownFormatTime& d, const CountDownFormatTime& s) {
            d.TotalSeconds = s.TotalSeconds;
            d.FormatType = s.FormatType;
            d.Format = s.Format;
            d.LessOneDayFormat = s.LessOneDayFormat;
        });
    // The group's items are references by path, so both directions go through the list helpers,
    // and the copy replaces what the destination held.
    r.Register<PriorityVisibleGroup>(
        "PriorityVisibleGroup", [](PriorityVisibleGroup& g, FieldReader& f) { ReadPaths(f, "Items", g.Items); },
        [](PriorityVisibleGroup& d, const PriorityVisibleGroup& s) { CopyPaths(d.Items, s.Items, &s); });
    r.Register<PriorityVisibleItem>(
        "PriorityVisibleItem", [](PriorityVisibleItem& i, FieldReader& f) { ReadPath(f, "visibleTarget", i.visibleTarget); },
        [](PriorityVisibleItem& d, const PriorityVisibleItem& s) { d.visibleTarget.copyFrom(s.visibleTarget, &s); });
    r.Register<Radar>(
        "Radar",
        [](Radar& g, FieldReader& f) {
            ReadGraphic(g, f);
            ReadPaths(f, "MaxPoints", g.MaxPoints);
            // Optional: without the field the percents stay as they are. When it is there, it has
            // to give the whole set, since a shorter or longer array is refused.
            if (const nlohmann::json* p = f.getJson("Percents")) {
                // The array test comes first because size() on another kind of JSON value counts
                // something else. The expected count is taken from the component, so the check and
                // the message follow its size.
                if (!p->is_array() || p->size() != g.Percents.size())
                    f.fail("Percents", "expected " + std::to_string(g.Percents.size()) + " numbers");
                for (size_t i = 0; i < g.Percents.size(); ++i) {
                    // Each element is tested before it is converted. Whole numbers pass as well as
                    // fractions: 1 is stored as 1.0.
                    if (!(*p)[i].is_number()) f.fail("Percents", "expected numbers");
                    g.Percents[i] = (*p)[i].get<float>();
                }
            }
        },
        [](Radar& d, const Radar& s) {
            CopyGraphic(d, s);
            CopyPaths(d.MaxPoints, s.MaxPoints, &s);
            d.Percents = s.Percents;
        });
}

// Registers the pieces that tie the interface to the scene: the model view, the follower of a
// world object, the collider container, the intro sender and the two invisible hit areas.
void RegisterWorldPieces(ComponentRegistry& r) {
    r.Register<ModelView>(
        "ModelView",
        [](ModelView& m, FieldReader& f) {
            ReadPath(f, "_camera", m._camera);
            m._renderTextureSize = f.getVector2("_renderTextureSize", m._renderTextureSize);
            // Both axes have to lie in 1..4096, ends included: 4096 by 1 passes, while 512 by 0.5
            // fails. The test looks at the component after the read, so a default outside the
            // range would fail too.
            if (m._renderTextureSize.x < 1 || m._renderTextureSize.y < 1 || m._renderTextureSize.x > 4096 ||
                m._renderTextureSize.y > 4096)
                f.fail("_renderTextureSize", "must be 1..4096 on both axes");
            m._modelLocalPosition = f.getVector3("_modelLocalPosition", m._modelLocalPosition);
            m._modelLocalScale = f.getVector3("_modelLocalScale", m._modelLocalScale);
            m._modelLocalRotation = f.getVector3("_modelLocalRotation", m._modelLocalRotation);
        },
        [](ModelView& d, const ModelView& s) {
            // The camera is a child reference and is copied as one; the size and the placement of
            // the model are plain values.
            d._camera.copyFrom(s._camera, &s);
            d._renderTextureSize = s._renderTextureSize;
            d._modelLocalPosition = s._modelLocalPosition;
            d._modelLocalScale = s._modelLocalScale;
            d._modelLocalRotation = s._modelLocalRotation;
        });
    r.Register<FollowWorldObject>(
        "FollowWorldObject", [](FollowWorldObject& o, FieldReader& f) { o.offset = f.getVector2("offset", o.offset); },
        [](FollowWorldObject& d, const FollowWorldObject& s) { d.offset = s.offset; });
    r.Register<ColliderHudContainer>(
        "ColliderHudContainer", [](ColliderHudContainer&, FieldReader&) {}, [](ColliderHudContainer&, const ColliderHudContainer&) {});
    r.Register<IntroInfoSender>(
        "IntroInfoSender",
        [](IntroInfoSender& s, FieldReader& f) {
            ReadPath(f, "introObj", s.introObj);
            // The accepted names are those in kIntroPoints; any other text is reported together
            // with that list.
            s.introPointType = ReadEnum(f, "introPointType", kIntroPoints, s.introPointType);
        },
        [](IntroInfoSender& d, const IntroInfoSender& s) {
            d.introObj.copyFrom(s.introObj, &s);
            d.introPointType = s.introPointType;
        });
    r.Register<Touchable>(
        "Touchable", [](Touchable& t, FieldReader& f) { ReadGraphic(t, f); }, [](Touchable& d, const Touchable& s) { CopyGraphic(d, s); });
    r.Register<Touchable3DGrid>(
        "Touchable3DGrid",
        [](Touchable3DGrid& t, FieldReader& f) {
            ReadGraphic(t, f);
            // Only Size is read. The corner offsets are derived from it in Awake, so a change of
            // Size after that needs a call to UpdateCorners. MainCamera and TouchTransform are not
            // read or copied here, and the area takes no hits until both are set.
            t.Size = f.getVector2("Size", t.Size);
        },
        [](Touchable3DGrid& d, const Touchable3DGrid& s) {
            CopyGraphic(d, s);
            d.Size = s.Size;
        });
}

// ScrollRect itself, which pagers and lists sit in, is the UI toolkit's (RegisterUiComponents).
void RegisterPagers(ComponentRegistry& r) {
    // The item template is a child reference; the sizes and the direction are plain values that
    // fall back to the component's own.
    r.Register<RecyclingScrollView>(
        "RecyclingScrollView",
        [](RecyclingScrollView& v, FieldReader& f) {
            ReadPath(f, "itemTemplate", v.itemTemplate);
            v.itemSize = f.getFloat("itemSize", v.itemSize);
            // Only the item size is held to this rule; the spacing read next may be zero.
            if (v.itemSize <= 0) f.fail("itemSize", "must be positive");
            v.spacing = f.getFloat("spacing", v.spacing);
            v.vertical = f.getBool("vertical", v.vertical);
        },
        [](RecyclingScrollView& d, const RecyclingScrollView& s) {
            d.itemTemplate.copyFrom(s.itemTemplate, &s);
            d.itemSize = s.itemSize;
            d.spacing = s.spacing;
            d.vertical = s.vertical;
        });
    r.Register<FragmentScroll>(
        "FragmentScroll",
        [](FragmentScroll& p, FieldReader& f) {
            ReadViewNames(p, f);
            ReadPath(f, "content", p.content);
            p.smoothSpeed = f.getFloat("smoothSpeed", p.smoothSpeed);
            // Zero is refused as well as negative values, and the same rule holds for smoothSpeed
            // in ScrollDragOneByOne below.
            if (p.smoothSpeed <= 0) f.fail("smoothSpeed", "must be positive");
        },
        [](FragmentScroll& d, const FragmentScroll& s) {
            CopyViewNames(d, s);
            d.content.copyFrom(s.content, &s);
            d.smoothSpeed = s.smoothSpeed;
        });
    r.Register<Fragment>(
        "Fragment", [](Fragment& p, FieldReader& f) { ReadViewNames(p, f); },
        [](Fragment& d, const Fragment& s) { CopyViewNames(d, s); });
    // The scroll to work with is named by path, and without the field the reference stays as it
    // was.
    r.Register<ChangeDragEvent>(
        "ChangeDragEvent", [](ChangeDragEvent& c, FieldReader& f) { ReadPath(f, "selfScroll", c.selfScroll); },
        [](ChangeDragEvent& d, const ChangeDragEvent& s) { d.selfScroll.copyFrom(s.selfScroll, &s); });
    r.Register<ScrollDragOneByOne>(
        "ScrollDragOneByOne",
        [](ScrollDragOneByOne& c, FieldReader& f) {
            c.itemCount = f.getInt("itemCount", c.itemCount);
            c.itemWidth = f.getFloat("itemWidth", c.itemWidth);
            c.smoothSpeed = f.getFloat("smoothSpeed", c.smoothSpeed);
            if (c.smoothSpeed <= 0) f.fail("smoothSpeed", "must be positive");
            ReadPath(f, "contentRect", c.contentRect);
            c.left = f.getFloat("left", c.left);
            c.right = f.getFloat("right", c.right);
        },
        [](ScrollDragOneByOne& d, const ScrollDragOneByOne& s) {
            d.itemCount = s.itemCount;
            d.itemWidth = s.itemWidth;
            d.smoothSpeed = s.smoothSpeed;
            d.contentRect.copyFrom(s.contentRect, &s);
            d.left = s.left;
            d.right = s.right;
        });
}

// Registers the tab group and the table with its rows and cells.
void RegisterTables(ComponentRegistry& r) {
    r.Register<TabGroupView>(
        "TabGroupView",
        [](TabGroupView& t, FieldReader& f) {
            ReadViewNames(t, f);
            // A negative index means that InitView selects no tab. The tabs and pages are not
            // fields: TabGroupView finds them by child name, so a copy needs only the index and
            // the script names.
            t.m_InitIndex = f.getInt("m_InitIndex", t.m_InitIndex);
        },
        [](TabGroupView& d, const TabGroupView& s) {
            CopyViewNames(d, s);
            d.m_InitIndex = s.m_InitIndex;
        });
    r.Register<PVPTableView>(
        "PVPTableView",
        [](PVPTableView& t, FieldReader& f) {
            ReadViewNames(t, f);
            // Accepts the names in kTableTypes. The type, the sizes and the two child references
            // are independent of each other, so the order of these reads has no effect on the
            // result.
            t.dataType = ReadEnum(f, "dataType", kTableTypes, t.dataType);
            ReadPath(f, "dynamicCellList", t.dynamicCellList);
            t.cellListSize = f.getFloat("cellListSize", t.cellListSize);
            t.m_CellSpacing = f.getFloat("m_CellSpacing", t.m_CellSpacing);
            t.m_StartPadding = f.getFloat("m_StartPadding", t.m_StartPadding);
            t.m_EndPadding = f.getFloat("m_EndPadding", t.m_EndPadding);
            ReadPath(f, "canUseItem", t.canUseItem);
        },
        [](PVPTableView& d, const PVPTableView& s) {
            CopyViewNames(d, s);
            d.dataType = s.dataType;
            d.dynamicCellList.copyFrom(s.dynamicCellList, &s);
            d.cellListSize = s.cellListSize;
            d.m_CellSpacing = s.m_CellSpacing;
            d.m_StartPadding = s.m_StartPadding;
            d.m_EndPadding = s.m_EndPadding;
            d.canUseItem.copyFrom(s.canUseItem, &s);
        });
    // Only viewName is read, not a moduleName, for rows and cells alike, so ReadViewNames is not
    // used here.
    r.Register<PVPTableCellList>(
        "PVPTableCellList", [](PVPTableCellList& v, FieldReader& f) { v.viewName = f.getString("viewName", v.viewName); },
        [](PVPTableCellList& d, const PVPTableCellList& s) { d.viewName = s.viewName; });
    r.Register<PVPTableCell>(
        "PVPTableCell", [](PVPTableCell& v, FieldReader& f) { v.viewName = f.getString("viewName", v.viewName); },
        [](PVPTableCell& d, const PVPTableCell& s) { d.viewName = s.viewName; });
}

// Registers the button, the model turner and the clickable graphic.
void RegisterButtons(ComponentRegistry& r) {
    r.Register<NButton>(
        "NButton",
        [](NButton& b, FieldReader& f) {
            // Goes through the setter, with the getter as the fallback, as the flag is not a plain
            // member like the colours below.
            b.setInteractable(f.getBool("interactable", b.interactable()));
            // The accessor gives the reference itself, so the path is stored in the button and not
            // in a copy.
            ReadPath(f, "targetGraphic", b.targetGraphicReference());
            ReadPath(f, "NormalText", b.NormalText);
            ReadPath(f, "HighlightedText", b.HighlightedText);
            ReadPath(f, "PressedText", b.PressedText);
            ReadPath(f, "DisabledText", b.DisabledText);
            b.audioName = f.getString("audioName", b.audioName);
            b.animationClip = f.getString("animationClip", b.animationClip);
            b.normalColor = f.getColor("normalColor", b.normalColor);
            b.highlightedColor = f.getColor("highlightedColor", b.highlightedColor);
            b.pressedColor = f.getColor("pressedColor", b.pressedColor);
            b.disabledColor = f.getColor("disabledColor", b.disabledColor);
            b.fadeDuration = f.getFloat("fadeDuration", b.fadeDuration);
            // Zero is allowed here, unlike in the speed checks above.
            if (b.fadeDuration < 0) f.fail("fadeDuration", "must not be negative");
        },
        [](NButton& d, const NButton& s) {
            d.setInteractable(s.interactable());
            d.targetGraphicReference().copyFrom(s.targetGraphicReference(), &s);
            d.NormalText.copyFrom(s.NormalText, &s);
            d.HighlightedText.copyFrom(s.HighlightedText, &s);
            d.PressedText.copyFrom(s.PressedText, &s);
            d.DisabledText.copyFrom(s.DisabledText, &s);
            d.audioName = s.audioName;
            d.animationClip = s.animationClip;
            d.normalColor = s.normalColor;
            d.highlightedColor = s.highlightedColor;
            d.pressedColor = s.pressedColor;
            d.disabledColor = s.disabledColor;
            d.fadeDuration = s.fadeDuration;
        });
    r.Register<ModelYaw>(
        "ModelYaw", [](ModelYaw&, FieldReader&) {}, [](ModelYaw&, const ModelYaw&) {});
    r.Register<Clickable>(
        "Clickable", [](Clickable& c, FieldReader& f) { ReadGraphic(c, f); }, [](Clickable& d, const Clickable& s) { CopyGraphic(d, s); });
}

}  // namespace

// The one entry point: call it with the registry that is to know these types. The groups share
// nothing but r, and none looks up what another has registered, so their order is free. A new
// group has to be called from here to take effect.
void RegisterWidgetComponents(ComponentRegistry& r) {
    RegisterPagers(r);
    RegisterTables(r);
    RegisterButtons(r);
    RegisterLists(r);
    RegisterControls(r);
    RegisterWorldPieces(r);
}

}  // namespace bv::fw
