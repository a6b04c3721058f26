// The translator service's pages.
//
//   GET  /             the start page: text area "inputoriginal", the clear
//                      button "inputdelete" and the result element
//                      "transtarget"; its script notices text written into
//                      the text area and shows one translated line for each
//                      non-blank line.
//   POST /translate    form fields doctype=json, type=AUTO, i=<text>; the
//                      text may arrive without URL encoding. Answers compact
//                      UTF-8 JSON with one {"src":..,"tgt":..} object per
//                      non-blank line, "tgt" the last key of each.
#pragma once

#include <string>
#include <string_view>

namespace services {
class HttpService;
}

namespace translator {

class Dictionary;

// The text of field "i" of a posted form, as UTF-8. The program joins the
// fields without encoding the text, so everything after "i=" belongs to it
// (also "&" and "="); an encoded text is decoded.
std::string InputTextOfForm(std::string_view body);

// The JSON answer for a text.
std::string TranslationJson(const Dictionary& dict, std::string_view text);


// Adds both pages to the service; dict must outlive it.
void RegisterTranslatorSite(services::HttpService& http, const Dictionary& dict);

}  // namespace translator
