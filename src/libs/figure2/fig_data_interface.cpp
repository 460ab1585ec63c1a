#include "fig_data_interface.h"

#include "fig_block_tools.h"
#include "fig_chart_data.h"
#include "fig_image_data.h"
#include "fig_stream_support.h"
#include "fig_variable.h"

#include "image.h"
#include "imagecolor.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_error.h"
#include "leg_unit_data.h"

#include <algorithm>
#include <array>
#include <set>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 1;
constexpr std::array<const char*, 11> TYPE_NAMES{
    "INTEGER",         "DOUBLE",          "STRING", "IMAGE",    "CHART",
    "IMAGE_REFERENCE", "CHART_REFERENCE", "GROUP",  "SNAPSHOT", "SNAPSHOT_REFERENCE",
    "SEPARATOR"};

[[noreturn]] void reportProgError(const char* function, const QString& message)
{
  const QByteArray text = message.toUtf8();
  Kyb::progError(function, "fig_data_interface", __LINE__, text.constData());
}

[[noreturn]] void reportUnknownToken(const char* function, const Token_t& token)
{
  reportProgError(function,
                  QStringLiteral("Token not registered: ") + token.getParameterString(QStringLiteral("token")));
}

bool isReference(Variable_t type)
{
  return type == VARIABLE_IMAGE_REFERENCE || type == VARIABLE_CHART_REFERENCE || type == VARIABLE_SNAPSHOT_REFERENCE;
}

template <typename T>
T* copyOf(const T* object)
{
  return object ? new T(*object) : nullptr;
}
} // namespace

// ---- DataReferenceInterface ------------------------------------------------

DataReferenceInterface::DataReferenceInterface(const DataInterface* dataInterface) : m_dataInterface(dataInterface) {}

DataReferenceInterface::~DataReferenceInterface() = default;

bool DataReferenceInterface::getImageReference(const QString&, const Kyb::Image**, const ImageData**) const
{
  return false;
}

bool DataReferenceInterface::getImageReference(const QString&, const Kyb::Image**, const Kyb::ImageColor**,
                                               const ImageData**) const
{
  return false;
}

bool DataReferenceInterface::getChartReference(const QString&, const ChartData**) const
{
  return false;
}

bool DataReferenceInterface::getSnapshotReference(const QString&, const SnapshotData**) const
{
  return false;
}

void DataReferenceInterface::releaseReferenceData(const Token_t&) const {}

void DataReferenceInterface::tokenNoMoreUsed(const Token_t&) const {}

// ---- DataInterface: lifetime -------------------------------------------------

DataInterface::DataInterface() = default;

DataInterface::DataInterface(const DataInterface& other)
{
  for (const auto& [token, variable] : other.m_entries)
    m_entries.emplace(token, std::make_unique<Variable>(*variable));
}

DataInterface& DataInterface::operator=(const DataInterface&)
{
  reportProgError("Kyb::Fig2::DataInterface::operator=", QStringLiteral("Assignments not allowed"));
}

DataInterface::~DataInterface()
{
  clear();
}

void DataInterface::clear()
{
  m_entries.clear();
}

// ---- lookup ----------------------------------------------------------------

const Variable* DataInterface::find(const Token_t& token) const
{
  if (const Variable* variable = findOwn(token))
    return variable;
  for (const DataInterface* sub : m_subInterfaces)
    if (const Variable* variable = sub->find(token))
      return variable;
  return nullptr;
}

const Variable& DataInterface::known(const Token_t& token) const
{
  const Variable* variable = find(token);
  if (!variable)
    reportUnknownToken("Kyb::Fig2::DataInterface::known", token);
  return *variable;
}

Variable* DataInterface::findOwn(const Token_t& token) const
{
  const auto found = m_entries.find(token);
  return found == m_entries.end() ? nullptr : found->second.get();
}

Variable& DataInterface::own(const Token_t& token) const
{
  Variable* variable = findOwn(token);
  if (!variable)
    reportUnknownToken("Kyb::Fig2::DataInterface::own", token);
  return *variable;
}

Variable& DataInterface::ownOrNew(const Token_t& token, bool* created)
{
  auto& slot = m_entries[token];
  *created = !slot;
  if (!slot)
    slot = std::make_unique<Variable>(token.getType());
  return *slot;
}

// ---- storing ---------------------------------------------------------------

void DataInterface::setInt(const QString& name, int value)
{
  bool created = false;
  Variable& variable = ownOrNew(Token_t(name, VARIABLE_INTEGER), &created);
  if (!created && variable.m_int == value)
    return;
  variable.m_int = value;
  if (!created)
    ++variable.m_modifiedCounter;
}

void DataInterface::setDouble(const QString& name, double value, const Kyb::UnitData& unitData)
{
  bool created = false;
  Variable& variable = ownOrNew(Token_t(name, VARIABLE_DOUBLE), &created);
  if (!created && variable.m_double == value && variable.m_unitData == unitData)
    return;
  variable.setDouble(value, unitData);
  if (!created)
    ++variable.m_modifiedCounter;
}

void DataInterface::setDouble(const QString& name, double value, const Kyb::Unit* unit)
{
  setDouble(name, value, unit ? Kyb::UnitData(unit) : Kyb::UnitData());
}

void DataInterface::setString(const QString& name, const QString& value)
{
  bool created = false;
  Variable& variable = ownOrNew(Token_t(name, VARIABLE_STRING), &created);
  if (!created && variable.m_string == value)
    return;
  variable.m_string = value;
  if (!created)
    ++variable.m_modifiedCounter;
}

void DataInterface::setImage(const QString& name, Kyb::Image* image, Kyb::ImageColor* overlay, ImageData* imageData)
{
  if (!image)
    reportProgError("Kyb::Fig2::DataInterface::setImage", QStringLiteral("Image must not be NULL"));
  bool created = false;
  Variable& variable = ownOrNew(Token_t(name, VARIABLE_IMAGE), &created);
  variable.setImage(image, overlay, imageData);
  if (!created)
    ++variable.m_modifiedCounter;
}

void DataInterface::setChart(const QString& name, ChartData* chartData)
{
  if (!chartData)
    reportProgError("Kyb::Fig2::DataInterface::setChart", QStringLiteral("ChartData must not be NULL"));
  bool created = false;
  Variable& variable = ownOrNew(Token_t(name, VARIABLE_CHART), &created);
  variable.setChartData(chartData);
  if (!created)
    ++variable.m_modifiedCounter;
}

void DataInterface::setPayloadFree(const QString& name, Variable_t type)
{
  bool created = false;
  Variable& variable = ownOrNew(Token_t(name, type), &created);
  if (!created)
    ++variable.m_modifiedCounter;
}

void DataInterface::setImageReference(const QString& name)
{
  setPayloadFree(name, VARIABLE_IMAGE_REFERENCE);
}

void DataInterface::setChartReference(const QString& name)
{
  setPayloadFree(name, VARIABLE_CHART_REFERENCE);
}

void DataInterface::setSnapshotReference(const QString& name)
{
  setPayloadFree(name, VARIABLE_SNAPSHOT_REFERENCE);
}

void DataInterface::setGroup(const QString& name)
{
  setPayloadFree(name, VARIABLE_GROUP);
}

void DataInterface::setSeparator(const QString& name)
{
  setPayloadFree(name, VARIABLE_SEPARATOR);
}

void DataInterface::addVariable(const Token_t& token, Variable* variable)
{
  m_entries[token].reset(variable);
}

// ---- reading ---------------------------------------------------------------

double DataInterface::getDouble(const QString& name, Kyb::UnitData* unitData) const
{
  const Variable& variable = known(Token_t(name, VARIABLE_DOUBLE));
  if (unitData)
    *unitData = variable.getUnitData();
  return variable.getDouble();
}

int DataInterface::getInt(const QString& name) const
{
  return known(Token_t(name, VARIABLE_INTEGER)).getInt();
}

QString DataInterface::getString(const QString& name) const
{
  return known(Token_t(name, VARIABLE_STRING)).getString();
}

void DataInterface::getImage(const QString& name, const Kyb::Image** image, const Kyb::ImageColor** overlay,
                             const ImageData** imageData) const
{
  const Variable& variable = known(Token_t(name, VARIABLE_IMAGE));
  *image = variable.getImage();
  *overlay = variable.getOverlay();
  *imageData = variable.getImageData();
}

void DataInterface::getChart(const QString& name, const ChartData** chartData) const
{
  *chartData = known(Token_t(name, VARIABLE_CHART)).getChartData();
}

template <typename AskReference, typename AskSub>
bool DataInterface::resolveReference(const Token_t& token, AskReference askReference, AskSub askSub) const
{
  known(token);
  if (std::any_of(m_referenceInterfaces.begin(), m_referenceInterfaces.end(), askReference))
    return true;
  return std::any_of(m_subInterfaces.begin(), m_subInterfaces.end(),
                     [&](const DataInterface* sub) { return sub->find(token) && askSub(*sub); });
}

bool DataInterface::getImageReference(const QString& name, const Kyb::Image** image, const Kyb::ImageColor** overlay,
                                      const ImageData** imageData) const
{
  *image = nullptr;
  *overlay = nullptr;
  *imageData = nullptr;
  return resolveReference(
      Token_t(name, VARIABLE_IMAGE_REFERENCE),
      [&](const DataReferenceInterface* reference) {
        return reference->getImageReference(name, image, overlay, imageData) ||
               reference->getImageReference(name, image, imageData);
      },
      [&](const DataInterface& sub) { return sub.getImageReference(name, image, overlay, imageData); });
}

bool DataInterface::getChartReference(const QString& name, const ChartData** chartData) const
{
  *chartData = nullptr;
  return resolveReference(
      Token_t(name, VARIABLE_CHART_REFERENCE),
      [&](const DataReferenceInterface* reference) { return reference->getChartReference(name, chartData); },
      [&](const DataInterface& sub) { return sub.getChartReference(name, chartData); });
}

bool DataInterface::getSnapshotReference(const QString& name, const SnapshotData** snapshotData) const
{
  *snapshotData = nullptr;
  return resolveReference(
      Token_t(name, VARIABLE_SNAPSHOT_REFERENCE),
      [&](const DataReferenceInterface* reference) { return reference->getSnapshotReference(name, snapshotData); },
      [&](const DataInterface& sub) { return sub.getSnapshotReference(name, snapshotData); });
}

bool DataInterface::releaseReferenceData(const Token_t& token) const
{
  known(token);
  if (!isReference(token.getType()))
    reportProgError("Kyb::Fig2::DataInterface::releaseReferenceData",
                    QStringLiteral("Trying to release a non-reference token"));
  if (findOwn(token))
  {
    for (const DataReferenceInterface* reference : m_referenceInterfaces)
      reference->releaseReferenceData(token);
    return true;
  }
  for (const DataInterface* sub : m_subInterfaces)
    if (sub->find(token))
      return sub->releaseReferenceData(token);
  return true;
}

bool DataInterface::tokenExists(const Token_t& token) const
{
  return find(token) != nullptr;
}

std::vector<Variable_t> DataInterface::getTokenTypes(const QString& name) const
{
  std::set<Variable_t> types;
  for (auto entry = m_entries.lower_bound(Token_t(name, VARIABLE_INTEGER));
       entry != m_entries.end() && entry->first.getName() == name; ++entry)
    types.insert(entry->first.getType());
  for (const DataInterface* sub : m_subInterfaces)
    for (Variable_t type : sub->getTokenTypes(name))
      types.insert(type);
  return {types.begin(), types.end()};
}

std::uint32_t DataInterface::getModifiedCounter(const Token_t& token) const
{
  return known(token).getModifiedCounter();
}

QString DataInterface::getDisplayText(const Token_t& token) const
{
  return known(token).getDisplayText();
}

int DataInterface::getSortIndex(const Token_t& token) const
{
  return known(token).getSortIndex();
}

QString DataInterface::getGroupToken(const Token_t& token) const
{
  return known(token).getGroupToken();
}

QString DataInterface::getTypeHint(const Token_t& token) const
{
  return known(token).getTypeHint();
}

QString DataInterface::getTokenValue(const Token_t& token, const QString& format) const
{
  return known(token).toString(format);
}

// ---- attributes --------------------------------------------------------------

void DataInterface::setDisplayText(const Token_t& token, const QString& text)
{
  changed(token).m_displayText = text;
}

void DataInterface::setGroupToken(const Token_t& token, const QString& group)
{
  changed(token).m_groupToken = group;
}

void DataInterface::setDefaultFormat(const Token_t& token, const QString& format)
{
  changed(token).m_defaultFormat = format;
}

void DataInterface::setIconId(const Token_t& token, const QString& iconId)
{
  changed(token).m_iconId = iconId;
}

void DataInterface::setTypeHint(const Token_t& token, const QString& hint)
{
  changed(token).m_typeHint = hint;
}

void DataInterface::setSortIndex(const Token_t& token, int index)
{
  changed(token).m_sortIndex = index;
}

void DataInterface::setModified(const Token_t& token)
{
  changed(token);
}

Variable& DataInterface::changed(const Token_t& token)
{
  Variable& variable = own(token);
  ++variable.m_modifiedCounter;
  return variable;
}

void DataInterface::removeToken(const Token_t& token)
{
  own(token);
  m_entries.erase(token);
}

// ---- sub and reference interfaces ----------------------------------------------

namespace
{
template <typename T>
void registerOnce(std::vector<const T*>& list, const T* item, const char* function)
{
  if (std::find(list.begin(), list.end(), item) != list.end())
    reportProgError(function, QStringLiteral("Interface is already registered"));
  list.push_back(item);
}

template <typename T>
void unregisterKnown(std::vector<const T*>& list, const T* item, const char* function)
{
  const auto found = std::find(list.begin(), list.end(), item);
  if (found == list.end())
    reportProgError(function, QStringLiteral("Interface not registered"));
  list.erase(found);
}
} // namespace

void DataInterface::registerSubDataInterface(const DataInterface* subInterface)
{
  registerOnce(m_subInterfaces, subInterface, "Kyb::Fig2::DataInterface::registerSubDataInterface");
}

void DataInterface::unregisterSubDataInterface(const DataInterface* subInterface)
{
  unregisterKnown(m_subInterfaces, subInterface, "Kyb::Fig2::DataInterface::unregisterSubDataInterface");
}

bool DataInterface::isSubDataInterfaceRegistered(const DataInterface* subInterface) const
{
  return std::find(m_subInterfaces.begin(), m_subInterfaces.end(), subInterface) != m_subInterfaces.end();
}

void DataInterface::registerReferenceInterface(const DataReferenceInterface* referenceInterface)
{
  registerOnce(m_referenceInterfaces, referenceInterface, "Kyb::Fig2::DataInterface::registerReferenceInterface");
}

void DataInterface::unregisterReferenceInterface(const DataReferenceInterface* referenceInterface)
{
  unregisterKnown(m_referenceInterfaces, referenceInterface, "Kyb::Fig2::DataInterface::unregisterReferenceInterface");
}

// ---- whole interfaces ----------------------------------------------------------

void DataInterface::merge(const DataInterface& other, bool overwrite, MergeResolveMode_t mode)
{
  const std::vector<const DataInterface*> subs = m_subInterfaces;
  for (const DataInterface* sub : subs)
    merge(*sub, overwrite, mode);
  for (const auto& [token, variable] : other.m_entries)
    mergeEntry(other, token, *variable, overwrite, mode);
}

void DataInterface::mergeEntry(const DataInterface& other, const Token_t& token, const Variable& source, bool overwrite,
                               MergeResolveMode_t mode)
{
  const QString& name = token.getName();
  Token_t target = token;
  if (overwrite && find(token))
    m_entries.erase(token);
  if (!find(token))
  {
    switch (token.getType())
    {
    case VARIABLE_INTEGER:
      setInt(name, source.getInt());
      break;
    case VARIABLE_DOUBLE:
      setDouble(name, source.getDouble(), source.getUnitData());
      break;
    case VARIABLE_STRING:
      setString(name, source.getString());
      break;
    case VARIABLE_IMAGE:
      mergeImage(name, source);
      break;
    case VARIABLE_CHART:
      setChart(name, copyOf(source.getChartData()));
      break;
    case VARIABLE_GROUP:
      setGroup(name);
      break;
    case VARIABLE_SEPARATOR:
      setSeparator(name);
      break;
    case VARIABLE_IMAGE_REFERENCE:
    case VARIABLE_CHART_REFERENCE:
    case VARIABLE_SNAPSHOT_REFERENCE:
      if (mode == MERGE_KEEP_REFERENCES)
        setPayloadFree(name, token.getType());
      else if (mode == MERGE_RESOLVE_REFERENCES)
        target = Token_t(name, token.getType() == VARIABLE_IMAGE_REFERENCE   ? VARIABLE_IMAGE
                               : token.getType() == VARIABLE_CHART_REFERENCE ? VARIABLE_CHART
                                                                             : VARIABLE_SNAPSHOT);
      else
        return;
      if (mode == MERGE_RESOLVE_REFERENCES && token.getType() == VARIABLE_IMAGE_REFERENCE)
      {
        const Kyb::Image* image = nullptr;
        const Kyb::ImageColor* overlay = nullptr;
        const ImageData* imageData = nullptr;
        if (other.getImageReference(name, &image, &overlay, &imageData))
        {
          setImage(name, image ? image->copy(true) : nullptr, overlay ? overlay->copy(true) : nullptr,
                   copyOf(imageData));
          other.releaseReferenceData(token);
        }
      }
      else if (mode == MERGE_RESOLVE_REFERENCES && token.getType() == VARIABLE_CHART_REFERENCE)
      {
        const ChartData* chartData = nullptr;
        if (other.getChartReference(name, &chartData))
        {
          setChart(name, copyOf(chartData));
          other.releaseReferenceData(token);
        }
      }
      break;
    default:
      break;
    }
  }
  Variable* entry = findOwn(target);
  if (!entry)
    return;
  entry->m_displayText = source.getDisplayText();
  entry->m_defaultFormat = source.getDefaultFormat();
  entry->m_groupToken = source.getGroupToken();
  entry->m_sortIndex = source.getSortIndex();
  entry->m_iconId = source.getIconId();
  entry->m_modifiedCounter += 5;
}

void DataInterface::mergeImage(const QString& name, const Variable& source)
{
  Kyb::ImageColor* overlay = source.getOverlay() ? source.getOverlay()->copy(true) : nullptr;
  if (source.getImage())
  {
    setImage(name, source.getImage()->copy(true), overlay, copyOf(source.getImageData()));
    return;
  }
  // Stored image entries may come without an image; they merge as they are.
  auto variable = std::make_unique<Variable>(VARIABLE_IMAGE);
  variable->setImage(nullptr, overlay, copyOf(source.getImageData()));
  addVariable(Token_t(name, VARIABLE_IMAGE), variable.release());
}

void DataInterface::save(Kyb::IO::OutStream& stream, int, int) const
{
  std::uint64_t size = 4;
  for (const auto& entry : m_entries)
    size += Kyb::IO::Stream::sizeOf(entry.first.getName());
  stream.beginBlock(Kyb::IO::Stream::blockSize(size), BLOCK_VERSION);
  stream.writeUInt(static_cast<unsigned int>(m_entries.size()));
  for (const auto& entry : m_entries)
    stream.writeString(entry.first.getName());
  stream.endBlock();
  for (const auto& entry : m_entries)
    entry.second->save(stream);
}

void DataInterface::load(Kyb::IO::InStream& stream, int, int)
{
  clear();
  StreamSupport::wrapStreamErrors("Figure_DataInterface_err", "cannot load figure data interface: %1",
                                  [&] { readEntries(stream); });
}

void DataInterface::readEntries(Kyb::IO::InStream& stream)
{
  openBlockUpTo(stream, BLOCK_VERSION);
  unsigned int count = 0;
  stream.readUInt(&count);
  // Every stored name takes at least its 4-byte length.
  checkRecordsFit(stream, 4, count, 4);
  std::vector<QString> names(count);
  for (QString& name : names)
    stream.readString(&name);
  stream.closeBlock();
  for (const QString& name : names)
  {
    auto variable = std::make_unique<Variable>(VARIABLE_STRING);
    variable->load(stream);
    m_entries[Token_t(name, variable->getType())] = std::move(variable);
  }
}

QString DataInterface::toString() const
{
  QString text;
  for (const auto& [token, variable] : m_entries)
  {
    const std::uint32_t type = token.getType();
    const QString typeName =
        type < TYPE_NAMES.size() ? QString::fromLatin1(TYPE_NAMES[type]) : QStringLiteral("(unknown)");
    text += QStringLiteral("Token: token='") + token.getName() + QStringLiteral("', type=") + typeName +
            QStringLiteral(", value='") + variable->toString(QStringLiteral(".2")) + QStringLiteral("', text='") +
            variable->getDisplayText() + QStringLiteral("', sort_index='%1'").arg(variable->getSortIndex()) +
            QStringLiteral(", group='") + variable->getGroupToken() + QStringLiteral("'\n");
  }
  return text;
}

} // namespace Kyb::Fig2
