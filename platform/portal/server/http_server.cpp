#include "platform/portal/server/http_server.h"

#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/record_xml.h"
#include "platform/portal/server/record_page.h"
#include "records/portal_service_error.h"
#include "records/registry.h"

#include <httplib.h>
#include <iostream>
#include <sodium.h>

namespace ostrel {

namespace {

// Worker threads: every station keeps a connection open between requests.
constexpr size_t kWorkerThreads = 32;
// Bytes of a long answer handed to the socket at a time.
constexpr size_t kSendBuffer = 256 * 1024;

int StatusOf(TRefusal refusal) {
    switch (refusal) {
    case TRefusal::BadRequest:
        return 400;
    case TRefusal::Unauthorized:
        return 401;
    case TRefusal::Forbidden:
        return 403;
    case TRefusal::NotFound:
        return 404;
    case TRefusal::Conflict:
        return 409;
    case TRefusal::Refused:
        return 422;
    }
    return 500;
}

void SendRecord(httplib::Response& response, IPortalObject* record, int status = 200) {
    response.status = status;
    response.set_content(RecordToXml(record), portal::kXmlContentType);
}

// The message on one line: parse errors quote the input, which may hold line
// breaks and control characters (the parser's end-of-input character among
// them) that must not reach the answer's XML.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = ' ';
        }
    }
    return text;
}

// A result of the answer class with Success false and the message.
void SendRefusal(httplib::Response& response, const TSerializableClass& answerClass,
                 const std::string& message, int status) {
    TSerializable* object = answerClass.Create();
    ComPtr<IPRT_Result> result;
    object->QueryInterface(IPRT_Result::IID, result.OutVoid());
    result->SetSuccess(0);
    result->SetMessage(WideString::FromUtf8(OneLine(message)));
    SendRecord(response, result.As<IPortalObject>().Get(), status);
}

std::string BearerToken(const httplib::Request& request) {
    std::string header = request.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    return header.starts_with(kBearer) ? header.substr(kBearer.size()) : std::string();
}

// User name and password of an "Authorization: Basic" header; false when
// there is none or it is malformed.
bool BasicCredentials(const httplib::Request& request, std::string& name, std::string& password) {
    std::string header = request.get_header_value("Authorization");
    constexpr std::string_view kBasic = "Basic ";
    if (!header.starts_with(kBasic)) {
        return false;
    }
    std::string encoded = header.substr(kBasic.size());
    std::string decoded(encoded.size(), '\0');
    size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(),
                          encoded.data(), encoded.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return false;
    }
    decoded.resize(length);
    size_t colon = decoded.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    name = decoded.substr(0, colon);
    password = decoded.substr(colon + 1);
    return true;
}

// The request body as one record of the expected registered name.
template <class TRecord> auto ReadBodyRecord(const httplib::Request& request) {
    std::string expected = std::string(TRecord::StaticClass().Name).substr(1);
    TOwned<TXMLElement> root = ParseXml(request.body, portal::kMaxRequestDepth);
    if (root->LocalName() != expected) {
        throw ERequestRefused(TRefusal::BadRequest, "expected an " + expected + " record, found <" +
                                                        std::string(root->Name()) + ">");
    }
    auto record = NewRecord<TRecord>();
    ReadRecord(*root, record.template As<IPortalObject>().Get());
    return record;
}

std::vector<ComPtr<IPRT_Object>> ReadBodyRecords(const httplib::Request& request) {
    TOwned<TXMLElement> root = ParseXml(request.body, portal::kMaxRequestDepth);
    if (root->LocalName() != portal::kRecordsElement) {
        throw ERequestRefused(TRefusal::BadRequest,
                              std::string("expected a <") + portal::kRecordsElement +
                                  "> envelope, found <" + std::string(root->Name()) + ">");
    }
    return ReadRecords(*root);
}

// True when an If-None-Match header value (a list of tags, "*" for any)
// names tag; weak tags ("W/...") are compared by their opaque part.
bool TagListed(std::string_view header, std::string_view tag) {
    while (!header.empty()) {
        size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        size_t first = item.find_first_not_of(" \t");
        if (first == std::string_view::npos) {
            continue;
        }
        item = item.substr(first, item.find_last_not_of(" \t") + 1 - first);
        if (item.starts_with("W/")) {
            item.remove_prefix(2);
        }
        if (item == "*" || item == tag) {
            return true;
        }
    }
    return false;
}

// Runs an operation and answers with its record, or with a refusal of the
// answer class: the caller's input never crashes the server.
template <class Operation>
void Answer(httplib::Response& response, const TSerializableClass& answerClass,
            Operation&& operation) {
    try {
        // An operation that answers with something else than a record has
        // filled the response itself.
        if (ComPtr<IPortalObject> record = operation()) {
            SendRecord(response, record.Get());
        }
    } catch (const ERequestRefused& refused) {
        SendRefusal(response, answerClass, refused.what(), StatusOf(refused.Kind()));
    } catch (const EPortalServiceError& malformed) {
        SendRefusal(response, answerClass, std::string("malformed XML: ") + malformed.what(), 400);
    } catch (const std::exception& failure) {
        std::cerr << "epm-server: " << failure.what() << std::endl;
        SendRefusal(response, answerClass, std::string("server error: ") + failure.what(), 500);
    }
}

} // namespace

TPortalHttpServer::TPortalHttpServer(TSessionService& sessions, TEpmService& epm)
    : sessions_(sessions), epm_(epm), server_(std::make_unique<httplib::Server>()) {
    server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    server_->set_payload_max_length(portal::kMaxRequestBody);
    // Answers leave at once rather than waiting for the client's delayed
    // acknowledgement of the previous segment.
    server_->set_tcp_nodelay(true);
    AddRoutes();
}

TPortalHttpServer::~TPortalHttpServer() = default;

int TPortalHttpServer::Bind(const std::string& host, int port) {
    int bound = port == 0 ? server_->bind_to_any_port(host)
                          : (server_->bind_to_port(host, port) ? port : -1);
    if (bound < 0) {
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    return bound;
}

bool TPortalHttpServer::Run() {
    return server_->listen_after_bind();
}

bool TPortalHttpServer::IsRunning() const {
    return server_->is_running();
}

void TPortalHttpServer::Stop() {
    server_->stop();
}

void TPortalHttpServer::AddRoutes() {
    using httplib::Request;
    using httplib::Response;
    const TSerializableClass& signInClass = TResult_SignIn::StaticClass();
    const TSerializableClass& addUpdateClass = TResult_AddUpdate::StaticClass();
    const TSerializableClass& addUpdateListClass = TResult_AddUpdateList::StaticClass();

    server_->Post(portal::kSignInPath, [=, this](const Request& request, Response& response) {
        Answer(response, signInClass, [&] {
            std::string name;
            std::string password;
            if (!BasicCredentials(request, name, password)) {
                throw ERequestRefused(TRefusal::Unauthorized,
                                      "sign in with a user name and password (HTTP basic)");
            }
            return sessions_.SignIn(name, password).As<IPortalObject>();
        });
    });
    server_->Post(portal::kSignOutPath, [=, this](const Request& request, Response& response) {
        Answer(response, signInClass, [&] {
            sessions_.Authenticate(BearerToken(request), request.remote_addr);
            sessions_.SignOut(BearerToken(request));
            auto result = NewRecord<TResult_SignIn>();
            result->SetSuccess(1);
            result->SetMessage(WideString::FromUtf8("signed out"));
            return result.As<IPortalObject>();
        });
    });
    server_->Get(portal::kClassInfoPath, [=, this](const Request& request, Response& response) {
        Answer(response, TEPM_ClassInfo::StaticClass(), [&] {
            TCaller caller = sessions_.Authenticate(BearerToken(request), request.remote_addr);
            std::string classes = request.get_param_value("classes");
            // A station that holds the answer for the current definitions
            // gets no body again, only the time of this answer.
            if (request.has_header("If-None-Match")) {
                std::string tag = epm_.ClassInfoTag(caller, classes);
                if (TagListed(request.get_header_value("If-None-Match"), tag)) {
                    response.status = 304;
                    response.set_header("ETag", tag);
                    response.set_header(portal::kAnswerTimeHeader, epm_.AnswerTimeText());
                    return ComPtr<IPortalObject>();
                }
            }
            // Megabytes of text for a large definition set: written from the
            // kept pieces through a buffer, never joined.
            auto text =
                std::make_shared<TEpmService::TClassInfoText>(epm_.ClassInfoText(caller, classes));
            response.status = 200;
            response.set_header("ETag", text->Tag());
            response.set_content_provider(
                text->Size(), portal::kXmlContentType,
                [text](size_t offset, size_t, httplib::DataSink& sink) {
                    std::string buffer;
                    buffer.reserve(kSendBuffer);
                    bool open = true;
                    text->Write(offset, [&](std::string_view part) {
                        buffer += part;
                        if (open && buffer.size() >= kSendBuffer) {
                            open = sink.write(buffer.data(), buffer.size());
                            buffer.clear();
                        }
                    });
                    return open && (buffer.empty() || sink.write(buffer.data(), buffer.size()));
                });
            return ComPtr<IPortalObject>();
        });
    });
    server_->Post(portal::kBoardDetailsPath, [=, this](const Request& request, Response& response) {
        Answer(response, TEPM_BoardDetails::StaticClass(), [&] {
            TCaller caller = sessions_.Authenticate(BearerToken(request), request.remote_addr);
            return epm_.BoardDetails(caller, request.body).As<IPortalObject>();
        });
    });
    server_->Post(portal::kBoardsPath, [=, this](const Request& request, Response& response) {
        Answer(response, addUpdateClass, [&] {
            TCaller caller = sessions_.Authenticate(BearerToken(request), request.remote_addr);
            auto board = ReadBodyRecord<TEPM_Board>(request);
            return epm_.AddBoard(caller, board.Get()).As<IPortalObject>();
        });
    });
    server_->Post(portal::kTestResultsPath, [=, this](const Request& request, Response& response) {
        Answer(response, addUpdateClass, [&] {
            TCaller caller = sessions_.Authenticate(BearerToken(request), request.remote_addr);
            auto result = ReadBodyRecord<TEPM_TestResult>(request);
            return epm_.AddTestResult(caller, result.Get()).As<IPortalObject>();
        });
    });
    auto addRecords = [=, this](TEpmService::TAddMode mode) {
        return [=, this](const Request& request, Response& response) {
            Answer(response, addUpdateListClass, [&] {
                TCaller caller = sessions_.Authenticate(BearerToken(request), request.remote_addr);
                return epm_.AddRecords(caller, ReadBodyRecords(request), mode).As<IPortalObject>();
            });
        };
    };
    server_->Post(portal::kRecordsPath, addRecords(TEpmService::TAddMode::AllOrNothing));
    server_->Post(portal::kRecordListPath, addRecords(TEpmService::TAddMode::EachOnItsOwn));
    server_->Post(portal::kOwnershipPath, [=, this](const Request& request, Response& response) {
        Answer(response, addUpdateListClass, [&] {
            TCaller caller = sessions_.Authenticate(BearerToken(request), request.remote_addr);
            return epm_
                .UpdateOwnership(caller, request.get_param_value("owner"), ReadBodyRecords(request))
                .As<IPortalObject>();
        });
    });
    server_->Get(
        std::string(portal::kAttachmentsPath) + R"((\{[0-9A-Fa-f-]{36}\}))",
        [=, this](const Request& request, Response& response) {
            Answer(response, TResult_GetAttachmentBody::StaticClass(), [&] {
                TCaller caller = sessions_.Authenticate(BearerToken(request), request.remote_addr);
                TAttachmentContent content = epm_.Attachment(caller, request.matches[1].str());
                response.set_content(std::move(content.Bytes), content.ContentType.empty()
                                                                   ? "application/octet-stream"
                                                                   : content.ContentType.c_str());
                return ComPtr<IPortalObject>();
            });
        });
    server_->Get(std::string(portal::kRecordPagesPath) + "(.*)",
                 [=, this](const Request& request, Response& response) {
                     ServeRecordPage(request, response);
                 });
    server_->set_error_handler(
        httplib::Server::HandlerWithResponse([=](const Request&, Response& response) {
            if (!response.body.empty()) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            std::string message = response.status == 404   ? "no such operation (see HTTP.md)"
                                  : response.status == 413 ? "the request body is too large"
                                                           : "the request could not be read";
            SendRefusal(response, addUpdateClass, message, response.status);
            return httplib::Server::HandlerResponse::Handled;
        }));
}

void TPortalHttpServer::ServeRecordPage(const httplib::Request& request,
                                        httplib::Response& response) {
    auto sendPage = [&](int status, const std::string& page) {
        response.status = status;
        response.set_content(page, "text/html; charset=utf-8");
    };
    try {
        std::string name;
        std::string password;
        TCaller caller = BasicCredentials(request, name, password)
                             ? sessions_.AuthenticatePassword(name, password, request.remote_addr)
                             : sessions_.Authenticate(BearerToken(request), request.remote_addr);
        sendPage(200, RecordPage(epm_.Record(caller, request.matches[1].str()).Get()));
    } catch (const ERequestRefused& refused) {
        if (refused.Kind() == TRefusal::Unauthorized) {
            response.set_header("WWW-Authenticate",
                                "Basic realm=\"Ostrel portal\", charset=\"UTF-8\"");
        }
        sendPage(StatusOf(refused.Kind()), MessagePage("Ostrel portal", refused.what()));
    } catch (const std::exception& failure) {
        std::cerr << "epm-server: " << failure.what() << std::endl;
        sendPage(500, MessagePage("Ostrel portal", "server error"));
    }
}

} // namespace ostrel
