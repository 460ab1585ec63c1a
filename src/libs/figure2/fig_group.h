#pragma once

#include "fig_element.h"
#include "kyb_error.h"

#include <map>
#include <vector>

namespace Kyb::Fig2
{
// The element that owns other elements, in layer order (index 0 at the
// bottom), with one of them as master for origin and alignment.
class KYBFIGURE2_EXPORT Group : public Element
{
public:
  using ChildList = std::vector<Element*>;

  // Depth-first pre-order over all descendants; the start group is not visited.
  template <typename GroupT, typename ElementT>
  class BasicIterator
  {
  public:
    BasicIterator() = default;
    explicit BasicIterator(GroupT* group)
    {
      if (!group->m_children.empty())
      {
        m_positions.push_back(0);
        m_groups.push_back(group);
      }
    }

    ElementT* operator*() const { return current(); }
    ElementT* operator->() const { return current(); }
    BasicIterator& operator++();
    BasicIterator operator++(int)
    {
      BasicIterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const BasicIterator& other) const
    {
      return m_positions.size() == other.m_positions.size() &&
             (m_positions.empty() ||
              (m_positions.back() == other.m_positions.back() && m_groups.back() == other.m_groups.back()));
    }
    bool operator!=(const BasicIterator& other) const { return !(*this == other); }

  private:
    ElementT* current() const;

    std::vector<std::size_t> m_positions;
    std::vector<GroupT*> m_groups;
  };
  using ElementIterator = BasicIterator<Group, Element>;
  using ElementConstIterator = BasicIterator<const Group, const Element>;

  Group();
  Group(const Group& other);
  ~Group() override;

  void addChild(Element* element, Element* predecessor = nullptr);
  Element* removeChild(Element* element);
  void replaceChild(Element* oldChild, Element* newChild);
  bool childExists(const Element* element) const;
  std::size_t findChildIndex(const Element* element) const;
  bool hasChildren() const { return !m_children.empty(); }

  bool canLayerUp(const Element* child) const;
  bool canLayerDown(const Element* child) const;
  void layerUp(Element* child);
  void layerDown(Element* child);
  void layerTop(Element* child);
  void layerBottom(Element* child);

  // The master, followed down through nested group masters.
  Element* getMasterElement() const;
  void setMasterElement(Element* element);

  ChildList::iterator getChildBegin() { return m_children.begin(); }
  ChildList::iterator getChildEnd() { return m_children.end(); }
  ChildList::const_iterator getChildBegin() const { return m_children.begin(); }
  ChildList::const_iterator getChildEnd() const { return m_children.end(); }
  ElementIterator getElementBegin() { return ElementIterator(this); }
  ElementIterator getElementEnd() { return ElementIterator(); }
  ElementConstIterator getElementBegin() const { return ElementConstIterator(this); }
  ElementConstIterator getElementEnd() const { return ElementConstIterator(); }

  // A deep copy with the connections between its elements made again; the map
  // receives (copy, source) pairs.
  Group* clone(std::map<const Element*, const Element*>* copies = nullptr) const;

  Element* copy() const override { return new Group(*this); }
  unsigned int getEstimatedObjectSize() const override;
  bool isTokenUsed(const QString&) const override { return false; }
  bool isDataValid(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) const override;
  Kyb::Polygon2d computeCoveredPolygon(bool withBorder) const override;
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  void createFromParameterString(QString& parameters) override;
  bool dragPointMove(unsigned int index, const Kyb::BaVec2d<double>& position) override;
  bool draw(const FigureTokenInterface*, Painter&, int) const override { return true; }
  bool isPointIn(const Kyb::BaVec2d<double>& point) const override;
  void setOrigin(const Kyb::BaVec2d<double>& origin) override;
  Kyb::BaVec2d<double> getOrigin() const override;
  void setAlignmentOrigin(const Kyb::BaVec2d<double>& point) override;
  Kyb::BaVec2d<double> getAlignmentOrigin() const override;
  bool hasPivotAlignment() const override { return true; }
  void computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) override;
  // Collects the outlines of all non-group descendants; always false.
  virtual bool update(const FigureTokenInterface* tokens, Kyb::Polygon2d* dirty);
  using Element::update;

  // How deep groups may nest in a file.
  static constexpr int MAX_NESTING = 256;

private:
  void adoptChild(Element* element);
  void releaseChildren();
  void readChildren(Kyb::IO::InStream& stream, int arg1, int arg2, const std::vector<std::uint32_t>& types,
                    bool hasMaster, int masterId);
  void requireChildren(const char* message) const;

  ChildList m_children;
  Element* m_master = nullptr;
};

template <typename GroupT, typename ElementT>
ElementT* Group::BasicIterator<GroupT, ElementT>::current() const
{
  if (m_positions.empty())
    KYB_PROG_ERROR("end () already reached");
  return m_groups.back()->m_children[m_positions.back()];
}

template <typename GroupT, typename ElementT>
Group::BasicIterator<GroupT, ElementT>& Group::BasicIterator<GroupT, ElementT>::operator++()
{
  ElementT* element = current();
  if (element->getType() == Element::GROUP)
  {
    auto* group = static_cast<GroupT*>(element);
    if (!group->m_children.empty())
    {
      m_positions.push_back(0);
      m_groups.push_back(group);
      return *this;
    }
  }
  while (!m_positions.empty())
  {
    if (++m_positions.back() < m_groups.back()->m_children.size())
      return *this;
    m_positions.pop_back();
    m_groups.pop_back();
  }
  return *this;
}

} // namespace Kyb::Fig2
