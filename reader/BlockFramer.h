#pragma once

#include <QByteArray>
#include <QObject>

class OneShotTimer;

// Cuts a byte stream into blocks the way the readers' serial settings do: a block ends when no byte has arrived for
// kSilenceMs, or as soon as it holds kMaxBlock bytes. The framer does not own the timer.
class BlockFramer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(BlockFramer)

public:
    static constexpr int kSilenceMs = 100;
    static constexpr int kMaxBlock = 2048;

    // The timer must outlive the framer.
    explicit BlockFramer(OneShotTimer& silence, QObject* parent = nullptr);

    // Bytes as they arrive. Blocks completed by the size limit are handed over before this returns.
    void Feed(const QByteArray& bytes);
    // Drops pending bytes and stops waiting for silence.
    void Reset();
    qsizetype PendingSize() const { return m_pending.size(); }

Q_SIGNALS:
    // A complete block, never empty. Receivers may reset the framer.
    void blockReady(const QByteArray& block);

private:
    void SilenceElapsed();

    OneShotTimer& m_silence;
    QByteArray m_pending;
};
