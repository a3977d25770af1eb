#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace dalu::comm {

// The serial communication functions of the original platform, over termios.
// A port is named COM1..COM8; section [Ports] of COMPORTS.INI in the program
// directory maps a name to a device path (COM1=/dev/ttyUSB0), and without an
// entry COMn is /dev/ttyS<n-1>. Ports are opened raw (no flow control, no
// character translation), exclusively, with non-blocking reads.

// Negative answers of OpenComm and SetCommState.
inline constexpr int IE_BADID = -1;     // not a port name COM1..COM8
inline constexpr int IE_OPEN = -2;      // the port is open already
inline constexpr int IE_NOPEN = -3;     // the id names no open port
inline constexpr int IE_DEFAULT = -5;   // the settings cannot be applied
inline constexpr int IE_HARDWARE = -10; // the device cannot be opened

// Error flags answered by GetCommError.
inline constexpr int CE_RXOVER = 0x0001;
inline constexpr int CE_FRAME = 0x0008;

enum class Parity : std::uint8_t { None, Odd, Even, Mark, Space };
enum class StopBits : std::uint8_t { One, OneAndHalf, Two };

// The device control block: the comm id and the line settings.
struct DCB {
  int Id = 0;
  std::uint32_t BaudRate = 9600;
  std::uint8_t ByteSize = 8;
  Parity ParityMode = Parity::None;
  StopBits Stop = StopBits::One;
};

// Queue counts answered by GetCommError.
struct COMSTAT {
  std::uint32_t cbInQue = 0;
  std::uint32_t cbOutQue = 0;
};

// Fills the control block from a mode text such as "COM1:9600,N,8,1"; the
// port name and the comm id are left alone. Answers 0, or -1 for a text it
// cannot read.
int BuildCommDCB(const std::string& definition, DCB& dcb);

// Opens the port and answers its comm id (0 for COM1 ... 7 for COM8) or a
// negative IE_ code. The queue sizes are accepted for the callers' sake: the
// kernel keeps the queues.
int OpenComm(const std::string& name, std::uint16_t inQueue, std::uint16_t outQueue);

// Applies the settings of the control block to the port dcb.Id: 0 or a
// negative IE_ code.
int SetCommState(const DCB& dcb);

// Reads what is waiting, up to the buffer's size, without blocking: the count
// read (0 when nothing waits), or a negative count for a line error, which
// GetCommError then reports.
int ReadComm(int id, std::span<std::uint8_t> buffer);

// Sends every byte, retrying after partial writes: the count written, or a
// negative count when the line failed.
int WriteComm(int id, std::span<const std::uint8_t> data);

// Answers and clears the error flags of the port, and fills the queue counts.
int GetCommError(int id, COMSTAT& status);

// Drops what waits in the receive queue (queue 1) or the transmit queue
// (queue 0): 0 or a negative IE_ code.
int FlushComm(int id, int queue);

// Closes the port: 0, or IE_NOPEN.
int CloseComm(int id);

// Why the last OpenComm or SetCommState of the calling thread failed: the
// device path and the system's reason for the call that failed (for a
// permission denied also the group that the device belongs to); empty after
// a success.
std::string LastOpenFailure();


// The file descriptor of an open port (-1 for none), for an event loop to
// wake when bytes arrive; reading and writing go through the functions above.
int CommHandle(int id);

}  // namespace dalu::comm
