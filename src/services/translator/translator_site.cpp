/*
 * Serves the translator's start page and its /translate endpoint. A posted body goes through
 * InputTextOfForm, which finds field "i" and returns UTF-8 whether the text came percent-encoded,
 * raw or in code page 936. TranslationJson then splits that text into non-blank lines, translates
 * each with TranslateLine and writes the JSON straight into a string with AppendJsonString. The
 * page's script posts the whole text area whenever it changes and drops answers to requests that a
 * newer one has superseded.
 */
#include "services/translator/translator_site.h"

#include "platform/rtl/codepage.h"
#include "services/common/http_service.h"
#include "services/common/web_text.h"
#include "services/translator/translation.h"

namespace translator {

namespace {

// A value the program cuts at the first quote followed by "}" and never
// unescapes: no quote, backslash or control character may stand in it.
std::string PlainValue(const std::string& s) {
  // Applied to the translation only, before JSON escaping; src keeps its characters. A translation
  // holding a"b is sent as a”b.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = s[i];
    if (c == '"')
      out += "”";
    else if (c == '\\')
      out += "＼";
    else if (c < 0x20 || c == 0x7f)
      out += ' ';
    else
      out += char(c);
  }
  return out;
}

// Each new request and the clear button raise generation and abort the pending fetch, so a late
// answer cannot overwrite newer output; window.open is replaced by a function that returns null.
const char* const kStartPage = R"HTML(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>在线翻译</title>
<style>
body { font-family: "Noto Sans CJK SC", sans-serif; margin: 16px; color: #222; }
.pane { display: flex; gap: 16px; }
textarea, #transtarget { width: 46%; height: 380px; box-sizing: border-box; font-size: 15px; padding: 8px; }
#transtarget { border: 1px solid #bbb; background: #f7f9fb; overflow: auto; white-space: pre-wrap; }
#inputdelete { display: inline-block; margin: 6px 0; padding: 2px 10px; border: 1px solid #999; cursor: pointer; user-select: none; }
</style>
</head>
<body>
<h1>英译中 在线翻译</h1>
<div><span id="inputdelete" role="button" title="清空">清空</span></div>
<div class="pane">
<textarea id="inputoriginal" placeholder="请输入英文"></textarea>
<div id="transtarget"></div>
</div>
<script>
(function () {
  var input = document.getElementById('inputoriginal');
  var target = document.getElementById('transtarget');
  var clear = document.getElementById('inputdelete');
  var shown = '';       // the text whose translation is shown or under way
  var generation = 0;   // answers of an older generation are dropped
  var pending = null;

  function cancel() {
    generation++;
    if (pending) { pending.abort(); pending = null; }
  }

  clear.addEventListener('click', function () {
    cancel();
    input.value = '';
    target.innerText = '';
    shown = '';
  });

  function translate(text) {
    cancel();
    var mine = generation;
    var controller = new AbortController();
    pending = controller;
    fetch('/translate?', {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded; charset=utf-8' },
      body: 'doctype=json&type=AUTO&i=' + encodeURIComponent(text),
      signal: controller.signal
    }).then(function (r) { return r.json(); }).then(function (data) {
      if (mine !== generation) return;
      pending = null;
      var lines = (data.translateResult || []).map(function (row) {
        return row.map(function (part) { return part.tgt; }).join('');
      });
      target.innerText = lines.join('\n');
    }).catch(function () {
      if (mine === generation) pending = null;
    });
  }

  // Text is written into the box by a program, which raises no input event:
  // look at the box a few times a second.
  setInterval(function () {
    var text = input.value;
    if (text === shown) return;
    shown = text;
    if (text.replace(/\s+/g, '') === '') { cancel(); target.innerText = ''; return; }
    translate(text);
  }, 50);

  window.open = function () { return null; };
})();
</script>
</body>
</html>
)HTML";

}  // namespace

std::string InputTextOfForm(std::string_view body) {
  size_t p = std::string_view::npos;
  // "i=" counts only at the start or right after "&", so a field whose name merely ends in "i" is
  // not taken for it.
  for (size_t at = body.find("i="); at != std::string_view::npos; at = body.find("i=", at + 1))
    if (at == 0 || body[at - 1] == '&') {
      p = at;
      break;
    }
  if (p == std::string_view::npos) return "";
  std::string_view value = body.substr(p + 2);
  // A client that sends "i" before the other fields: stop at them.
  for (const char* next : {"&doctype=", "&type=", "&from=", "&to="})
    if (size_t q = value.find(next); q != std::string_view::npos) value = value.substr(0, q);
  // A blank, control or non-ASCII byte shows that the text was not URL-encoded, so it is kept as
  // it is: "a b" stays raw, while "a%20b" is decoded.
  bool raw = false;
  for (unsigned char c : value)
    if (c <= 0x20 || c >= 0x80) raw = true;
  std::string bytes = raw ? std::string(value) : services::PercentDecode(value, true);
  // Bytes that are not valid UTF-8 are read as code page 936 and converted.
  if (services::IsValidUtf8(bytes)) return bytes;
  return rtl::WideToUtf8(rtl::AnsiToWide(bytes, 936));
}

namespace {

// A JSON string of UTF-8 text; bytes that are not UTF-8 become U+FFFD.
void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
      ++i;
    } else if (c < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
      ++i;
    } else if (c < 0x80) {
      out += char(c);
      ++i;
    } else {
      // The lead byte sets the sequence length, and bytes 0x80 to 0xC1 give 0. A valid sequence is
      // copied whole; otherwise one replacement character is written for the single bad byte and
      // scanning resumes at the next byte, so a lone 0xE4 at the end of the text becomes one
      // replacement.
      size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
      if (n && i + n <= s.size() && services::IsValidUtf8(s.substr(i, n))) {
        out.append(s.substr(i, n));
        i += n;
      } else {
        out += "\xEF\xBF\xBD";
        ++i;
      }
    }
  }
  out += '"';
}

}  // namespace

// Written straight into one string: a batch of many lines costs its text,
// not a tree of objects.
std::string TranslationJson(const Dictionary& dict, std::string_view text) {
  std::string out = R"({"type":"EN2ZH_CN","errorCode":0,"elapsedTime":0,"translateResult":[)";
  // Reserves three times the input plus room for the frame, so a typical batch builds without the
  // string growing again.
  out.reserve(text.size() * 3 + 128);
  bool first = true;
  ForEachNonBlankLine(text, [&](std::string_view line) {
    // A comma goes before every row but the first. Each line gets its own one-element array, which
    // is the shape the page's script maps over, and a blank text gives "translateResult":[].
    if (!first) out += ',';
    first = false;
    out += R"([{"src":)";
    AppendJsonString(out, line);
    out += R"(,"tgt":)";
    AppendJsonString(out, PlainValue(TranslateLine(dict, line)));
    out += "}]";
  });
  out += "]}";
  return out;
}

void RegisterTranslatorSite(services::HttpService& http, const Dictionary& dict) {
  // One handler serves both "/" and "/index.html", and both it and the POST handler turn caching
  // off.
  auto page = [](const services::HttpRequest&, services::HttpResponse& res) {
    res.SetNoCache();
    res.body = kStartPage;
  };
  http.Get("/", page);
  http.Get("/index.html", page);
  // dict is captured by reference, so the Dictionary must live as long as the service.
  http.Post("/translate", [&dict](const services::HttpRequest& req, services::HttpResponse& res) {
    res.SetNoCache();
    res.contentType = "application/json; charset=utf-8";
    res.body = TranslationJson(dict, InputTextOfForm(req.body));
  });
}

}  // namespace translator
