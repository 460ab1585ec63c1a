#pragma once

#include "kyb_script_item_name.h"
#include "object_global.h"

#include <QList>
#include <QString>
#include <map>
#include <vector>

namespace Kyb
{
class IndexIdentifier;
class StageIdentifier;
class TObject;
class TokenInterface;

// A node of the tree through which scripts reach the project's data objects.
// Each node also has a place in the independent MCADCi hierarchy. Neither
// hierarchy owns its nodes: deleting a node leaves its children as roots.
// The data object a node stands for usually owns it.
class KYBOBJECT_EXPORT ScriptObject : public ScriptItemName
{
public:
  // The numbers are shared by every library that creates category nodes and
  // never change.
  enum Category_t : unsigned int
  {
    CAT_NO_CATEGORY = 0,
    CAT_PROJECTS = 1,
    CAT_DUNVEK_PROJECTS = 2,
    CAT_KELVO_PROJECTS = 3,
    CAT_FLC_PROJECTS = 4,
    CAT_DYN_PROJECTS = 5,
    CAT_STRAIN_PROJECTS = 6,
    CAT_QEL_PROJECTS = 7,
    CAT_QEL_PRJS_EDIT = 8,
    CAT_ADAPTER_TYPES = 9,
    CAT_ADAPTERS = 10,
    CAT_BODIES = 11,
    CAT_CAMERAS = 12,
    CAT_CHARTS = 13,
    CAT_COORDINATE_SYSTEMS = 14,
    CAT_CURVES = 15,
    CAT_DIAGRAMS = 16,
    CAT_DOCUMENTATIONS = 17,
    CAT_DUMMY_POINTS = 18,
    CAT_DUMMY_TRANS_POINTS = 19,
    CAT_DUMMY_MALVOR_POINTS = 20,
    CAT_ELEMENTS = 21,
    CAT_FEATURES = 22,
    CAT_FIGURES = 23,
    CAT_FREE_POINTS = 24,
    CAT_GRIDS = 25,
    CAT_IMAGES = 26,
    CAT_MEASUREMENTS = 27,
    CAT_MESHES = 28,
    CAT_POINTS = 29,
    CAT_PRIMITIVES = 30,
    CAT_PROBES = 31,
    CAT_REFERENCE_CADS = 32,
    CAT_REPORTS = 33,
    CAT_SCALEBARS = 34,
    CAT_SECTIONS = 35,
    CAT_SERIES = 36,
    CAT_SNAPS = 37,
    CAT_SNAPSHOTS = 38,
    CAT_STAGES = 39,
    CAT_STAGEDATA = 40,
    CAT_STAGE_POINTS = 41,
    CAT_SUBS = 42,
    CAT_SYSTEM = 43,
    CAT_TOLERANCES = 44,
    CAT_OBJECTPOINTS = 45,
    CAT_OBSERVATIONPOINTS = 46,
    CAT_GREF_POINTS = 47,
    CAT_FIXED_POINTS = 48,
    CAT_PROJECT = 49,
    CAT_SECTION = 50,
    CAT_PATCHES = 51,
    CAT_CAD = 52,
    CAT_DIMENSIONS = 53,
    CAT_SURF_DEVIATIONS = 54,
    CAT_THICKNESS_INSPECTIONS = 55,
    CAT_INSPECTION2DS = 56,
    CAT_CMM_INSPECTIONS = 57,
    CAT_GDAT_ELEMENTS = 58,
    CAT_TEXT_LABELS = 59,
    CAT_COL_MESHES = 60,
    CAT_POINT_CLOUDS = 61,
    CAT_EDGE_DEVIATIONS = 62,
    CAT_FITTING_ELEMENTS = 63,
    CAT_COMPONENTS = 64,
    CAT_COMPONENT_DEFINITIONS = 65,
    // Same script name as CAT_MEASUREMENTS; only the display name differs.
    CAT_ANALYSIS = 66
  };

  // Handed back by the three-argument getObject for a text without a stage.
  static constexpr ScriptObject* NO_STAGE_OBJECT = nullptr;

  ScriptObject();
  // Takes the name, category and flags; neither parents, children nor the data object.
  ScriptObject(const ScriptObject& other);
  ScriptObject& operator=(const ScriptObject&) = delete;
  // Leaves both parents; the children of both hierarchies become roots.
  virtual ~ScriptObject();

  virtual QList<ScriptObject*> getChildren() const { return m_children; }
  // Among children sharing the name, the one registered or renamed last.
  virtual ScriptObject* getChild(const QString& name) const;
  virtual ScriptObject* getChild(unsigned int position) const;
  virtual bool isIndexed() const { return false; }
  virtual unsigned int getIndexCount() const { return 0; }
  virtual IndexIdentifier getIndex(unsigned int position) const;
  // Appends the indices 0 to getIndexCount() - 1 to what the vector holds.
  virtual void getAllIndices(std::vector<IndexIdentifier>* indices) const;
  virtual IndexIdentifier getIndexByName(const QString& name) const;
  virtual QString getNameFromIndex(const IndexIdentifier& index) const;
  virtual TokenInterface* getTokenInterface() const = 0;
  virtual StageIdentifier getStageIdentifier() const;

  void setName(const QString& name);
  const QString& getName() const { return m_name; }
  // Leaves the node's name alone.
  void setCategory(Category_t category);
  Category_t getCategory() const { return m_category; }
  // Empty for an unknown category.
  static QString getCategoryName(Category_t category);
  static QString getCategoryDisplayName(Category_t category);

  void setParent(ScriptObject* parent);
  ScriptObject* getParent() const { return m_parent; }

  void setSemanticRoot(bool semanticRoot) { m_semanticRoot = semanticRoot; }
  bool isSemanticRoot() const { return m_semanticRoot; }
  // The nearest flagged node at or above this one, or null.
  ScriptObject* getSemanticRoot() const;

  void setMCADCiParent(ScriptObject* parent);
  ScriptObject* getMCADCiParent() const { return m_mcadciParent; }
  QList<ScriptObject*> getMCADCiChildren() const { return m_mcadciChildren; }
  // Pre-order walk of the MCADCi subtree, this node first.
  void getAllMCADCiObjects(std::vector<ScriptObject*>* objects);
  void setMCADCiSemanticRoot(bool semanticRoot) { m_mcadciSemanticRoot = semanticRoot; }
  bool isMCADCiSemanticRoot() const { return m_mcadciSemanticRoot; }
  ScriptObject* getMCADCiSemanticRoot() const;

  // Only the node's side of the link; the data object keeps its own.
  void setTObject(TObject* object) { m_tobject = object; }
  TObject* getTObject() const { return m_tobject; }
  // Obsolete nodes stay addressable but are not offered to users.
  void setObsolete(bool obsolete) { m_obsolete = obsolete; }
  bool isObsolete() const { return m_obsolete; }

  // The script object an item text names, or null; texts with a stage give null.
  static ScriptObject* getObject(QString item, IndexIdentifier* index);
  // Also resolves the stage part: NO_STAGE_OBJECT when the text has none.
  static ScriptObject* getObject(QString item, IndexIdentifier* index, ScriptObject** stage);
  // The node's script path as scripts write it, e.g. zuv.app.primitives['Plane 1'].
  QString getItemReference(const IndexIdentifier& index) const;
  // The script path of the node an item text names; empty when there is none.
  static QString getItemReference(const QString& item);

  static ScriptObject* getApplicationScriptObject() { return _application_script_obj; }
  static ScriptObject* getSystemScriptObject() { return _system_script_obj; }
  // Build, delete and extend the "app" and system roots (object library entry).
  static void createApplicationScriptObject();
  static void deleteApplicationScriptObject();
  // True when the application node took the interface; false when there is no
  // such node and the interface was deleted at once.
  static bool addAdditionalAppTokenInterface(TokenInterface* tokenInterface);

  // Writes this subtree to standard error; KYB_SHOW_SCRIPT_TOKEN adds token values.
  void printTree(unsigned int depth) const;

private:
  using ChildMap = std::multimap<QString, ScriptObject*>;

  void registerChild(ScriptObject* child);
  void deregisterChild(ScriptObject* child);
  void changeChildName(ScriptObject* child, const QString& newName);
  ChildMap::iterator findChildEntry(ScriptObject* child);
  void registerMCADCiChild(ScriptObject* child) { m_mcadciChildren.append(child); }
  void deregisterMCADCiChild(ScriptObject* child);
  // This node's step of the item reference text, put in front of `path`.
  QString prependPathPart(const QString& path, QString* indexSuffix) const;
  void printTokens(const QString& indent) const;

  static ScriptObject* _application_script_obj;
  static ScriptObject* _system_script_obj;

  ScriptObject* m_parent = nullptr;
  QList<ScriptObject*> m_children;
  // Among equal names the entry inserted last comes first.
  ChildMap m_childrenByName;
  TObject* m_tobject = nullptr;
  QString m_name;
  QString m_categoryName;
  Category_t m_category = CAT_NO_CATEGORY;
  bool m_semanticRoot = false;
  ScriptObject* m_mcadciParent = nullptr;
  QList<ScriptObject*> m_mcadciChildren;
  bool m_mcadciSemanticRoot = false;
  bool m_obsolete = false;
};

} // namespace Kyb
