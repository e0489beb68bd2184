#pragma once

#include <QByteArray>

#include <functional>

class OneShotTimer;

// Cuts a byte stream into blocks the way the readers' serial settings do: a block ends when no byte has arrived for
// kSilenceMs, or as soon as it holds kMaxBlock bytes. The framer does not own the timer.
class BlockFramer final
{
public:
    static constexpr int kSilenceMs = 100;
    static constexpr int kMaxBlock = 2048;

    using BlockHandler = std::function<void(const QByteArray&)>;

    BlockFramer(OneShotTimer& silence, BlockHandler onBlock);

    // Bytes as they arrive. Blocks completed by the size limit are handed over before this returns.
    void Feed(const QByteArray& bytes);
    // Drops pending bytes and stops waiting for silence.
    void Reset();
    qsizetype PendingSize() const { return m_pending.size(); }

private:
    void SilenceElapsed();

    OneShotTimer& m_silence;
    BlockHandler m_onBlock;
    QByteArray m_pending;
};
