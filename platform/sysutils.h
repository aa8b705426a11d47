// The runtime's exception classes and numeric helpers.
// Exceptions carry the class name the original runtime used, so messages that
// print "ClassName : message" read the same on every platform.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Root of every exception this code base throws. Thrown by value, caught by
// reference; ClassName() gives the runtime class name ("EConvertError", ...).
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

#define QRCL_DECLARE_EXCEPTION(Name, Parent)                                   \
  class Name : public Parent {                                                 \
   public:                                                                     \
    using Parent::Parent;                                                      \
    const char* ClassName() const noexcept override { return #Name; }          \
  };

QRCL_DECLARE_EXCEPTION(EConvertError, Exception)
QRCL_DECLARE_EXCEPTION(EInOutError, Exception)
QRCL_DECLARE_EXCEPTION(EStreamError, Exception)
QRCL_DECLARE_EXCEPTION(EFOpenError, EStreamError)
QRCL_DECLARE_EXCEPTION(EFCreateError, EStreamError)
QRCL_DECLARE_EXCEPTION(EReadError, EStreamError)
QRCL_DECLARE_EXCEPTION(EWriteError, EStreamError)
QRCL_DECLARE_EXCEPTION(EIniFileException, Exception)
QRCL_DECLARE_EXCEPTION(EListError, Exception)
QRCL_DECLARE_EXCEPTION(EStringListError, Exception)
QRCL_DECLARE_EXCEPTION(EOutOfMemory, Exception)
QRCL_DECLARE_EXCEPTION(EInvalidPointer, Exception)
QRCL_DECLARE_EXCEPTION(EInvalidOperation, Exception)
QRCL_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
QRCL_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)
QRCL_DECLARE_EXCEPTION(EOSError, Exception)
QRCL_DECLARE_EXCEPTION(ERangeError, Exception)
QRCL_DECLARE_EXCEPTION(EIntOverflow, Exception)
QRCL_DECLARE_EXCEPTION(EMathError, Exception)
QRCL_DECLARE_EXCEPTION(EZeroDivide, EMathError)
QRCL_DECLARE_EXCEPTION(EInvalidOp, EMathError)
QRCL_DECLARE_EXCEPTION(EOverflow, EMathError)
QRCL_DECLARE_EXCEPTION(EAbort, Exception)

// Name and message of any exception, as the runtime reports it:
// our exceptions give their ClassName, standard ones a fitting runtime name.
std::string ExceptionClassName(const std::exception& e);

// ---- Real to integer -------------------------------------------------------
// Trunc cuts toward zero, Round takes the nearest integer with exact halves
// going to the even one. Both raise EInvalidOp when the result does not fit
// (or the value is NaN), since the plain C++ conversion is undefined there.
int64_t Trunc(long double v);
int64_t Round(long double v);
// Saturating variants for pixel code that must never throw.
int32_t TruncClamp32(long double v);
int32_t RoundClamp32(long double v);
// An integer held to 0 .. 255, for pixel channels.
constexpr uint8_t ClampToByte(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// ---- Integer text ------------------------------------------------------------
std::string IntToStr(int64_t v);
// The runtime's integer reader: leading blanks skipped, optional sign, then
// hexadecimal after "$", "x", "X", "0x" or "0X", else decimal. The whole rest
// of the text must be the number. Values must fit in 32 bits.
bool TryStrToInt(const std::string& s, int32_t& value);
bool TryStrToInt64(const std::string& s, int64_t& value);
int32_t StrToIntDef(const std::string& s, int32_t def);
int32_t StrToInt(const std::string& s);  // raises EConvertError
int64_t StrToInt64Def(const std::string& s, int64_t def);

// ---- Real text ---------------------------------------------------------------
// Fixed-point text with `decimals` digits after a "." decimal point, as the
// runtime's formatted output makes it: the value is first taken to `precision`
// significant decimal digits (18 for extended, 15 for double), then rounded
// to `decimals` with halves away from zero (1.25 gives "1.3").
std::string FormatFixed(long double v, int decimals, int precision = 18);
