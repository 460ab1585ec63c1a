#pragma once

#include "fig_image.h"

#include <QString>

namespace Kyb::Fig2
{
// An image element that names the source of the snapshot it shows. Report
// pages fill such frames from their sources: the source id is also the token
// through which the frame finds its picture.
class KYBFIGURE2_EXPORT SnapshotFrame : public ImageBase
{
public:
  SnapshotFrame();
  SnapshotFrame(const SnapshotFrame& other);
  // A frame with the image element's settings, a white image background that is off, and no source.
  explicit SnapshotFrame(const Image& image);
  ~SnapshotFrame() override;

  const QString& getSnapshotSourceId() const { return m_snapshotSourceId; }
  // Also binds the frame to the token of that name.
  void setSnapshotSourceId(const QString& id);

  Element* copy() const override { return new SnapshotFrame(*this); }
  unsigned int getEstimatedObjectSize() const override;
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  // Frames have no text-stream form.
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  QString getParameterString() const override;
  void createFromParameterString(QString& parameters) override;

  static const char* const PARAM_SNAPSHOT_SOURCE;

private:
  QString m_snapshotSourceId;
};

} // namespace Kyb::Fig2
