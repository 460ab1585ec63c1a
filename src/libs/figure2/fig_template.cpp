#include "fig_template.h"

#include "fig_block_tools.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_translator.h"

#include <QDir>
#include <memory>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t HINT_BLOCK_VERSION = 2;
} // namespace

const char* const FigureTemplate::TEMPLATE_FILE_TYPE_ID = "ZuvFigureTemplate";

FigureTemplate::FigureTemplate() = default;

FigureTemplate::FigureTemplate(const Figure& figure) : Figure(figure) {}

FigureTemplate::FigureTemplate(const FigureTemplate& other) : Figure(other) {}

FigureTemplate::~FigureTemplate() = default;

std::vector<std::pair<const Element*, QString>> FigureTemplate::collectHints() const
{
  std::vector<std::pair<const Element*, QString>> hints;
  for (auto it = getElementBegin(); it != getElementEnd(); ++it)
  {
    const auto found = m_typeHints.find(*it);
    if (found != m_typeHints.end() && found->second.elementId == (*it)->getId())
      hints.emplace_back(*it, found->second.text);
  }
  return hints;
}

void FigureTemplate::pruneHints()
{
  std::map<const Element*, Hint> live;
  for (const auto& [element, text] : collectHints())
    live.emplace(element, Hint{element->getId(), text});
  m_typeHints = std::move(live);
}

QString FigureTemplate::getTypeHint(const Element* element) const
{
  for (const auto& [held, text] : collectHints())
    if (held == element)
      return text;
  return {};
}

void FigureTemplate::setTypeHint(const Element* element, const QString& hint)
{
  pruneHints();
  m_typeHints.emplace(element, Hint{element->getId(), hint});
}

void FigureTemplate::clearImportedData()
{
  m_typeHints.clear();
}

void FigureTemplate::save(Kyb::IO::OutStream& stream, int, int) const
{
  Figure::save(stream, -1, -1);
  const auto hints = collectHints();
  std::uint64_t size = 4;
  for (const auto& hint : hints)
    size += 4 + Kyb::IO::Stream::sizeOf(hint.second);
  stream.beginBlock(Kyb::IO::Stream::blockSize(size), HINT_BLOCK_VERSION);
  stream.writeUInt(static_cast<unsigned int>(hints.size()));
  for (const auto& [element, text] : hints)
  {
    stream.writeInt(element->getId());
    stream.writeString(text);
  }
  stream.endBlock();
}

void FigureTemplate::load(Kyb::IO::InStream& stream, int, int)
{
  m_typeHints.clear();
  Figure::load(stream, -1, -1);
  openBlockUpTo(stream, HINT_BLOCK_VERSION);
  unsigned int count = 0;
  stream.readUInt(&count);
  checkRecordsFit(stream, 4, count, 8);
  std::vector<std::pair<int, QString>> stored(count);
  for (auto& [id, text] : stored)
  {
    stream.readInt(&id);
    stream.readString(&text);
  }
  stream.closeBlock();
  for (const auto& [id, text] : stored)
  {
    const auto found = m_elementIndex.find(id);
    if (found != m_elementIndex.end())
      setTypeHint(found->second, text);
  }
}

void FigureTemplate::elementsLoaded()
{
  m_elementIndex.clear();
  for (auto it = getElementBegin(); it != getElementEnd(); ++it)
    m_elementIndex[(*it)->getId()] = *it;
}

bool FigureTemplate::save(const QString& fileName, Kyb::ErrorLog& log) const
{
  std::unique_ptr<Kyb::IO::OutStream> stream;
  try
  {
    stream = std::make_unique<Kyb::IO::OutStream>(fileName, QString::fromLatin1(TEMPLATE_FILE_TYPE_ID), 1);
  }
  catch (const Kyb::IO::StreamException&)
  {
    // Reported below like a stream that did not open.
  }
  if (!stream || !stream->isInit())
  {
    log << translate("Figure_Template_err", "could not open output file '%1'").arg(QDir::toNativeSeparators(fileName))
        << END_LOG;
    return false;
  }
  try
  {
    save(*stream, -1, -1);
    stream->close();
    return true;
  }
  catch (const Kyb::IO::StreamException& error)
  {
    log << error.getText() << END_LOG;
  }
  catch (const std::bad_alloc&)
  {
    log << translate("Figure_err", "out of memory") << END_LOG;
  }
  return false;
}

bool FigureTemplate::load(const QString& fileName, Kyb::ErrorLog& log)
{
  try
  {
    Kyb::IO::InStream stream(fileName);
    if (!stream.isInit())
    {
      log << translate("Figure_err", "stream initialisation failed") << END_LOG;
      return false;
    }
    if (stream.getFileType() != TEMPLATE_FILE_TYPE_ID)
    {
      log << translate("Figure_Template_err", "file is no template of this version") << END_LOG;
      return false;
    }
    // Read into a second template, so that a damaged file changes nothing here.
    FigureTemplate read;
    read.load(stream, -1, -1);
    std::map<const Element*, const Element*> copies;
    setRoot(read.getRoot()->clone(&copies));
    setSize(read.getSize());
    setBackground(read.getBackground());
    m_typeHints.clear();
    for (const auto& [copy, source] : copies)
    {
      const QString hint = read.getTypeHint(source);
      if (!hint.isEmpty())
        setTypeHint(copy, hint);
    }
    invalidate();
    return true;
  }
  catch (const Kyb::IO::StreamException& error)
  {
    log << error.getText() << END_LOG;
  }
  catch (const std::bad_alloc&)
  {
    log << translate("Figure_err", "out of memory") << END_LOG;
  }
  return false;
}

bool FigureTemplate::canOpenFile(const std::vector<char>& firstBytes)
{
  return Kyb::IO::Stream::isOfFileType(firstBytes, QString::fromLatin1(TEMPLATE_FILE_TYPE_ID));
}

} // namespace Kyb::Fig2
