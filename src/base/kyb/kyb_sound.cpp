#include "kyb_sound.h"

namespace Kyb
{
std::map<Sound::Sound_t, QString> Sound::_sounds;

void Sound::setSoundFileName(Sound_t kind, const QString& fileName)
{
  _sounds[kind] = fileName;
}

QString Sound::getSoundFileName(Sound_t kind)
{
  return _sounds[kind];
}

void Sound::playSound(Sound_t kind)
{
  const QString fileName = getSoundFileName(kind);
  if (!fileName.isEmpty())
    play(fileName);
}

void Sound::play(const QString&) {}

void Sound::stop() {}

} // namespace Kyb
