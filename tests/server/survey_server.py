#!/usr/bin/python3
"""A survey server for tests: speaks the service's SOAP envelope (RPC style, SOAP encoding) and
the "x-zorvex-sec" message signature on its own, holds its accounts, surveys, campaigns,
respondents, statuses, change logs and files in memory, seeded from a fixture folder.

    SURVEY_SERVER_KEY=KEY survey_server.py [--fixtures DIR]

The signing key comes from the environment, so that it shows in no process list.

Listens on 127.0.0.1 on a port of its own choice and prints "PORT <n>" on its first line.

The service answers POSTs to the SOAP path. A second path, /control, takes JSON commands:
    {"faults": [FAULT, ...]}   queue faults (each used for `times` replies, default 1)
    {"reset": true}            back to the fixture state, no faults, empty call log
    {"calls": true}            answers {"calls": [[operation, outcome], ...]} (no change)
    {"args": true}             answers {"args": [[operation, {parameter: value}], ...]}; bytes
                               values as their length (no change)
    {"replies": {OP: VALUE}}   OP answers VALUE (Base64 for bytes) instead of its handler
    {"bounce_max": N}          the highest bounce id GetBounceEmailNBAndIDs reports
    {"queue": {OP: [REPLY, ...]}}  OP's next calls answer these in turn (then its handler again);
                               a REPLY is {"result": VALUE} or {"hex": BYTES}, with "outs":
                               {parameter: value} for out values
    {"clear_faults": true}     drops the queued faults
    {"forget_calls": true}     empties the call log, the values log and the byte values
    {"holdings": true}         answers {"holdings": ...}: the respondents, statuses (with their
                               answers, open texts and file keys) and uploaded files it holds
                               (each upload's header, its blocks' sizes and keys, and their
                               bytes joined, in hexadecimal)
    {"blobs": true}            answers {"blobs": [[operation, parameter, hex], ...]}: every bytes
                               value received, whole (no change)
    {"seed": {...}}            adds "surveys" ({account, id, hex}), "campaigns" ({account,
                               survey, id, text}) and uploaded "files" ({account, survey,
                               campaign, status, item, hex, meta, piece}: GetUploadedFile answers
                               at most `piece` bytes a call when piece is above 0) and
                               "address_books" ({account, text}) and "accounts" (as in the
                               fixture: {id, login, password, trans, text})
    {"state": true}            answers the stored objects' keys (no change)
A FAULT: {"op": NAME or "*", "kind": KIND, "times": N, "skip": M, ...} (the first M matching calls
go through untouched) with KIND one of
    "delay"      wait "ms" milliseconds before answering (the reply itself is normal)
    "drop"       send the first "after" bytes of the reply, then close the connection
    "500"        reply 500 with a plain-text body
    "badsig"     a normal reply whose signature header is wrong
    "nosig"      a normal reply without signature header
    "fault"      a SOAP fault whose faultstring is "message"
    "errorno"    a normal reply whose header carries ErrorNo "no"

Nothing here shares code with the client: the envelope, the string coding and the signature are
written from the protocol as documented for the service.
"""

import argparse
import base64
import copy
import hashlib
import hmac
import http.server
import json
import os
import re
import socket
import sys
import threading
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from operations import BY_NAME  # noqa: E402
import log_forms  # noqa: E402
import web_resources  # noqa: E402

SOAP_PATH = "/JaxelServer.JaxelServer_5_13/soap/IJaxelServer_5_13"
ENV_NS = "http://schemas.xmlsoap.org/soap/envelope/"
SERVICE_NS = "urn:JaxelServer_5_13Intf-IJaxelServer_5_13"
ACTION_PREFIX = SERVICE_NS + "#"
SIGNATURE_HEADER = "x-zorvex-sec"
HEADER_FIELDS = [("IDUserAccount", "int"), ("TransNum", "int"), ("Hash", "str"),
                 ("ErrorNo", "int"), ("ErrorMessage", "str"), ("ServerDate", "str")]
XSD_TYPE = {"int": "xsd:int", "str": "xsd:string", "bool": "xsd:boolean", "float": "xsd:double",
            "bytes": "xsd:base64Binary"}


# ---- the message signature: HMAC-SHA256 over six parts, each followed by LF; the fourth part is
# today's date as dd/mm/yyyy, the sixth the message without CR and LF; Base64.

def sign(key, body):
    data = body.replace(b"\r", b"").replace(b"\n", b"")
    date = time.strftime("%d/%m/%Y").encode("ascii")
    text = b"\n\n\n" + date + b"\n\n" + data + b"\n"
    return base64.b64encode(hmac.new(key, text, hashlib.sha256).digest()).decode("ascii")


# ---- the model's string coding: "$" + text, or "&" + text with "&NNN;" for control characters,
# "$", "&" and characters of code 128 or more (code page 1252); empty stays empty.

def decode_text(coded):
    if not coded:
        return ""
    if coded[0] == "$":
        return coded[1:]
    if coded[0] == "&":
        out = bytearray()
        for piece in re.split(r"(&\d+;)", coded[1:]):
            if re.fullmatch(r"&\d+;", piece):
                out.append(int(piece[1:-1]) & 0xFF)
            else:
                out += piece.encode("cp1252", "replace")
        return out.decode("cp1252", "replace")
    return coded


def encode_text(text):
    if not text:
        return ""
    raw = text.encode("cp1252", "replace")
    if all(32 <= b < 128 and b not in (ord("$"), ord("&")) for b in raw):
        return "$" + text
    return "&" + "".join(chr(b) if 32 <= b < 128 and b not in (ord("$"), ord("&")) else "&%d;" % b
                         for b in raw)


def md5_hex(text):
    return hashlib.md5(text.encode("cp1252", "replace")).hexdigest().upper()


# ---- envelopes

def local(tag):
    return tag.rsplit("}", 1)[-1]


def read_value(element, kind):
    if element is None:
        return empty_of(kind)
    if kind.endswith("[]"):
        item = kind[:-2]
        return [read_value(child, item) for child in element]
    text = element.text or ""
    if kind == "int":
        return int(text.strip() or 0)
    if kind == "bool":
        return text.strip() in ("true", "1")
    if kind == "float":
        return float(text.strip() or 0)
    if kind == "bytes":
        return base64.b64decode("".join(text.split()))
    return text


def empty_of(kind):
    return {"int": 0, "str": "", "bool": False, "float": 0.0, "bytes": b"", "int[]": [],
            "str[]": []}.get(kind)


def escape(text):
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return "".join("&#%d;" % ord(c) if ord(c) < 32 and c not in "\t\n" else c for c in text)


def write_value(name, kind, value):
    if kind.endswith("[]"):
        item = kind[:-2]
        items = "".join("<item>%s</item>" % scalar_text(item, v) for v in value)
        return ('<%s xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="%s[%d]">%s</%s>'
                % (name, XSD_TYPE[item], len(value), items, name))
    return '<%s xsi:type="%s">%s</%s>' % (name, XSD_TYPE[kind], scalar_text(kind, value), name)


def scalar_text(kind, value):
    if kind == "bool":
        return "true" if value else "false"
    if kind == "bytes":
        return base64.b64encode(bytes(value)).decode("ascii")
    if kind == "float":
        return repr(float(value))
    if kind == "int":
        return str(int(value))
    return escape(value)


ENVELOPE_OPEN = ('<?xml version="1.0" encoding="utf-8"?>'
                 '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"'
                 ' xmlns:xsd="http://www.w3.org/2001/XMLSchema"'
                 ' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
                 ' xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/">'
                 '<SOAP-ENV:Body SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">')
ENVELOPE_CLOSE = "</SOAP-ENV:Body></SOAP-ENV:Envelope>"


def write_reply(op_name, header, result, outs):
    _, has_header, params, result_kind = BY_NAME[op_name]
    body = ['<NS1:%sResponse xmlns:NS1="%s">' % (op_name, SERVICE_NS)]
    if result_kind is not None:
        body.append(write_value("return", result_kind, result))
    if has_header:
        fields = "".join(write_value(name, kind, header[name]) for name, kind in HEADER_FIELDS)
        body.append('<pSec xsi:type="NS2:TSecure" xmlns:NS2="urn:Secure">%s</pSec>' % fields)
    for name, kind, direction in params:
        if direction != "in":
            body.append(write_value(name, kind, outs[name]))
    body.append("</NS1:%sResponse>" % op_name)
    return (ENVELOPE_OPEN + "".join(body) + ENVELOPE_CLOSE).encode("utf-8")


def write_fault(message):
    return (ENVELOPE_OPEN + "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>"
            + escape(message) + "</faultstring></SOAP-ENV:Fault>" + ENVELOPE_CLOSE).encode("utf-8")


def parse_request(body):
    root = ET.fromstring(body)
    if local(root.tag) != "Envelope" or not root.tag.startswith("{%s}" % ENV_NS):
        raise ValueError("not a SOAP 1.1 envelope")
    soap_body = next((c for c in root if local(c.tag) == "Body"), None)
    if soap_body is None or len(soap_body) == 0:
        raise ValueError("the envelope has no operation")
    call = soap_body[0]
    op_name = local(call.tag)
    if op_name not in BY_NAME:
        raise ValueError("unknown operation " + op_name)
    _, has_header, params, _ = BY_NAME[op_name]
    children = {local(c.tag): c for c in call}
    header = None
    if has_header:
        sec = children.get("pSec")
        if sec is None:
            raise ValueError(op_name + " without pSec")
        fields = {local(c.tag): c for c in sec}
        header = {name: read_value(fields.get(name), kind) for name, kind in HEADER_FIELDS}
    args = {}
    for name, kind, direction in params:
        if direction == "out":
            args[name] = empty_of(kind)
        elif name not in children:
            raise ValueError("%s without %s" % (op_name, name))
        else:
            args[name] = read_value(children[name], kind)
    return op_name, header, args


# ---- state

def b64(text):
    return base64.b64decode(text) if text else b""


class State:
    def __init__(self, fixtures):
        self.fixtures = fixtures
        self.reset()

    def reset(self):
        data = {}
        if self.fixtures:
            with open(os.path.join(self.fixtures, "state.json"), encoding="utf-8") as f:
                data = json.load(f)
        self.accounts = {int(a["id"]): dict(a) for a in data.get("accounts", [])}
        self.trans = {i: int(a.get("trans", 1000)) for i, a in self.accounts.items()}
        self.hashed = {}                      # account id -> hashed login
        self.surveys = {}                     # (account, survey) -> bytes
        for s in data.get("surveys", []):
            self.surveys[(int(s["account"]), int(s["id"]))] = b64(s.get("bytes", ""))
        self.campaigns = {}                   # (account, survey, campaign) -> text
        for c in data.get("campaigns", []):
            self.campaigns[(int(c["account"]), int(c["survey"]), int(c["id"]))] = c["text"]
        self.images = {}                      # (account, survey, image) -> (mime, bytes)
        self.documents = {}                   # (account, survey, doc) -> (mime, bytes, size, name)
        self.respondents = {}                 # account -> {respondent id: binary form}
        self.respondent_logs = {}             # account -> [change, ...] in log order
        self.statuses = {}                    # (account, survey) -> {(campaign, status): status}
        self.status_logs = {}                 # (account, survey) -> [change, ...] in log order
        self.address_books = {}               # account -> text
        self.uploads = {}                     # (account, survey, hash) -> [header, blocks]
        self.report_visitor_logs = {}         # (account, survey) -> bytes
        self.mappings = {}                    # mapping id -> (account, text)
        self.ids = {"log": 1000, "respondent": 100, "image": 0, "document": 0, "mapping": 0, "survey": 500,
                    "campaign": 0}
        self.sso = data.get("sso", "")
        # kind folder -> {"list": "name;hash;...", "bundles": {name: the bundle in text form}}
        self.resources = copy.deepcopy(data.get("resources", {}))
        if self.fixtures:
            # The script bundles the pages load (jQuery, the rating plug-in, select2), built from the
            # installed libraries for the kinds the fixtures leave out.
            for kind, entry in web_resources.package_resources().items():
                self.resources.setdefault(kind, entry)
        self.current_op = ""
        self.base_url = data.get("base_url", "")
        self.faults = []
        self.calls = []
        self.args = []                        # [operation, {parameter: value}] of every call run
        self.replies = {}                     # operation -> canned result (bytes in Base64)
        self.queues = {}                      # operation -> [reply, ...] answered in turn
        self.blobs = []                       # [operation, parameter, hex] of every bytes value
        self.files = {}                       # (account, survey, campaign, status, item) -> file
        self.bounce_max = data.get("bounce_max", -1)

    def take_fault(self, op_name):
        for fault in self.faults:
            if fault.get("op", "*") in ("*", op_name):
                if fault.get("skip", 0) > 0:
                    fault["skip"] -= 1  # this call still goes through
                    return None
                fault["times"] = fault.get("times", 1) - 1
                if fault["times"] <= 0:
                    self.faults.remove(fault)
                return fault
        return None

    def holdings(self):
        """What the server holds of respondents, statuses and uploaded files, for comparisons."""
        return {"statuses": {"%d-%d" % k: {"%d-%d" % t: {"hex": v["body"].hex().upper(),
                                                        "answers": v["outline"]["answers"],
                                                        "open": v["outline"]["open"],
                                                        "files": v["outline"]["files"]}
                                          for t, v in held.items()}
                             for k, held in self.statuses.items()},
                "respondents": {str(k): {str(i): body.hex().upper() for i, body in held.items()}
                                for k, held in self.respondents.items()},
                "uploads": [{"header": header, "blocks": [len(b) for b in blocks], "keys": keys,
                             "md5": hashlib.md5(b"".join(blocks)).hexdigest().upper(),
                             "hex": b"".join(blocks).hex().upper()}
                            for (header, blocks, keys) in self.uploads.values()]}

    def summary(self):
        return {"surveys": sorted("%d-%d" % k for k in self.surveys),
                "campaigns": sorted("%d-%d-%d" % k for k in self.campaigns),
                "images": sorted("%d-%d-%d" % k for k in self.images),
                "documents": sorted("%d-%d-%d" % k for k in self.documents),
                "accounts": sorted(self.accounts),
                "status_logs": {"%d-%d" % k: len(v) for k, v in self.status_logs.items()},
                "respondent_logs": {str(k): len(v) for k, v in self.respondent_logs.items()}}


# ---- operations: each handler takes (state, header, args, outs) and returns the result; `outs`
# starts with the in-out values as sent and the out values empty. Operations without a handler
# answer their empty values.

HANDLERS = {}


def handles(*names):
    def register(function):
        for name in names:
            HANDLERS[name] = function
        return function
    return register


@handles("GetUserAccount")
def get_user_account(state, header, args, outs):
    login = decode_text(args["pLogin"])
    password = decode_text(args["pPassWord"])
    for ident, account in state.accounts.items():
        if account["login"] == login and account["password"] == password:
            # A locked account (in use elsewhere) is let in again only by a client that sends the
            # account's last transaction number, as the workstation that holds it does.
            if account.get("locked") and header["TransNum"] != state.trans[ident]:
                header["ErrorNo"] = 1
            hashed = md5_hex("hashed:" + login)
            state.hashed[ident] = hashed
            outs["pLoginHashed"] = hashed
            header["IDUserAccount"] = ident
            return account["text"]
    return ""


@handles("GetUserInformation", "GetSharedUserAccount")
def get_user_information(state, header, args, outs):
    ident = args.get("pIdUserA", args.get("pIDUserAccount"))
    account = state.accounts.get(ident)
    return account["text"] if account else ""


@handles("PostUserAccount", "UpdateUserAccount")
def post_user_account(state, header, args, outs):
    state.accounts.setdefault(header["IDUserAccount"], {})["posted"] = args["pUserAccount"]


@handles("ReadUserAccountIDs")
def read_user_account_ids(state, header, args, outs):
    outs["pIDs"] = sorted(state.accounts)


@handles("GetSurvey")
def get_survey(state, header, args, outs):
    return state.surveys.get((args["pIDUserAccount"], args["pIDSurvey"]), b"")


@handles("PostSurvey")
def post_survey(state, header, args, outs):
    # The survey's id is not read from its bytes: the double files posts under a running number
    # unless the test seeded the survey; GetSurveyInfos and friends are for later.
    key = (args["pIDUserAccount"], state.ids["survey"])
    state.ids["survey"] += 1
    state.surveys[key] = args["pSurvey"]


@handles("GetCampaign")
def get_campaign(state, header, args, outs):
    return state.campaigns.get((args["pIDUserAccount"], args["pIDSurvey"], args["pIDCampaign"]), "")


@handles("PostCampaign")
def post_campaign(state, header, args, outs):
    key = (args["pIDUserAccount"], args["pIDSurvey"], state.ids["campaign"])
    state.ids["campaign"] += 1
    state.campaigns[key] = args["pCampaign"]


@handles("PostImage")
def post_image(state, header, args, outs):
    state.images[(args["pIDUserAccount"], args["pIDSurvey"], args["pIDImage"])] = (
        args["pMIMEType"], args["pFile"])


@handles("GetImage")
def get_image(state, header, args, outs):
    mime, data = state.images.get((args["pIDUserAccount"], args["pIDSurvey"], args["pIDImage"]),
                                  ("", b""))
    outs["pMimeType"] = mime
    return data


@handles("GetImagesCollecIDs")
def get_images_ids(state, header, args, outs):
    return sorted(k[2] for k in state.images if k[:2] == (args["pIDUserAccount"], args["pIDSurvey"]))


@handles("NewImageID")
def new_image_id(state, header, args, outs):
    state.ids["image"] += max(1, args["pIDCount"])
    return state.ids["image"]


@handles("NewDocumentID")
def new_document_id(state, header, args, outs):
    state.ids["document"] += 1
    return state.ids["document"]


@handles("PostDocument")
def post_document(state, header, args, outs):
    state.documents[(args["pIDUserAccount"], args["pIDSurvey"], args["pIDDocument"])] = (
        args["pMIMEType"], args["pFile"], args["pFileSize"], args["pFileName"])


@handles("GetDocument")
def get_document(state, header, args, outs):
    mime, data, size, name = state.documents.get(
        (args["pIDUserAccount"], args["pIDSurvey"], args["pIdDoc"]), ("", b"", 0, ""))
    outs.update(pMimeType=mime, pFileSize=size, pFileName=name)
    return data


@handles("GetDocumentsCollecIDs")
def get_documents_ids(state, header, args, outs):
    return sorted(k[2] for k in state.documents
                  if k[:2] == (args["pIDUserAccount"], args["pIDSurvey"]))


@handles("DeleteDocuments")
def delete_documents(state, header, args, outs):
    for ident in args["IDDocs"]:
        state.documents.pop((args["pIDUA"], args["pIDSurvey"], ident), None)


@handles("NewRespondentIDs")
def new_respondent_ids(state, header, args, outs):
    first = state.ids["respondent"] + 1
    state.ids["respondent"] += args["pNbIDs"]
    outs.update(pFirstIDRespondent=first, pLastIDRespondent=state.ids["respondent"])


PAGE = 100  # entries of a log or list page


@handles("PostLogRespondent")
def post_log_respondent(state, header, args, outs):
    """Applies each change to the account's respondents and files it in the account's log."""
    ua = args["pIDUserAccount"]
    log = log_forms.read_respondent_log(args["pLogRespondentCollec"])
    respondents = state.respondents.setdefault(ua, {})
    changes = state.respondent_logs.setdefault(ua, [])
    for e in log["entries"]:
        if e["mode"] == 2:
            respondents.pop(e["respondent"], None)
        else:
            respondents[e["respondent"]] = e["body"]
        state.ids["log"] += 1
        changes.append(dict(e, log=state.ids["log"]))


@handles("GetFirstIDLogRespondent", "GetLastIDLogRespondent")
def respondent_log_ids(state, header, args, outs):
    changes = state.respondent_logs.get(args["pIDUserAccount"], [])
    outs["pHasResult"] = bool(changes)
    if not changes:
        return 0
    return changes[0 if state.current_op == "GetFirstIDLogRespondent" else -1]["log"]


@handles("GetLogRespondent")
def get_log_respondent(state, header, args, outs):
    after = args["pLastIDLogRespondent"]
    changes = [e for e in state.respondent_logs.get(args["pIDUserAccount"], []) if e["log"] > after]
    page = changes[:PAGE]
    last = page[-1]["log"] if page else after
    return log_forms.write_respondent_log(len(changes) <= PAGE, last, page)


@handles("GetRespondent")
def get_respondent(state, header, args, outs):
    after = args["pLastIDRespondent"]
    respondents = state.respondents.get(args["pIDUserAccount"], {})
    ids = sorted(i for i in respondents if i > after)
    page = [{"log": 0, "respondent": i, "mode": 0, "body": respondents[i]} for i in ids[:PAGE]]
    return log_forms.write_respondent_log(len(ids) <= PAGE, 0, page)


@handles("GetCountRespondent")
def count_respondents(state, header, args, outs):
    return len(state.respondents.get(args["pIDUserAccount"], {}))


@handles("PostLogRespondentStatus")
def post_log_respondent_status(state, header, args, outs):
    """Applies each change to the survey's statuses and files it in the survey's log; a change
    sent again (a pass repeated after a lost reply) replaces what it changed before."""
    key = (args["pIDUserAccount"], args["pIDSurvey"])
    log = log_forms.read_status_log(args["pLogRespStatCollec"])
    statuses = state.statuses.setdefault(key, {})
    changes = state.status_logs.setdefault(key, [])
    for _, entries in log["campaigns"]:
        for e in entries:
            target = (e["campaign"], e["status"])
            if e["mode"] == 2:
                statuses.pop(target, None)
            elif e["body"] is not None:
                statuses[target] = {"body": e["body"], "outline": e["outline"]}
            state.ids["log"] += 1
            changes.append({"log": state.ids["log"], "campaign": e["campaign"], "status": e["status"],
                            "mode": e["mode"]})


def status_campaigns(entries):
    campaigns = {}
    for e in entries:
        campaigns.setdefault(e["campaign"], []).append(e)
    return sorted(campaigns.items())


@handles("GetLogRespondentStatus")
def get_log_respondent_status(state, header, args, outs):
    after = args["pLastIDLogRespStat"]
    key = (args["pIDUserAccount"], args["pIDSurvey"])
    changes = [e for e in state.status_logs.get(key, []) if e["log"] > after]
    page = changes[:PAGE]
    last = page[-1]["log"] if page else after
    return log_forms.write_status_log(len(changes) <= PAGE, last, status_campaigns(page))


@handles("GetThoseRespondentStatus")
def get_those_respondent_status(state, header, args, outs):
    key = (args["pIDUserAccount"], args["pIDSurvey"])
    statuses = state.statuses.get(key, {})
    wanted = log_forms.read_status_log(args["pLogRespStatCollec"])
    last = max((e["log"] for e in state.status_logs.get(key, [])), default=0)
    out = []
    for _, entries in wanted["campaigns"]:
        for e in entries:
            held = statuses.get((e["campaign"], e["status"]))
            out.append({"log": last, "campaign": e["campaign"], "status": e["status"],
                        "mode": 1 if held else 2, "body": held["body"] if held else None})
    return log_forms.write_status_log(True, last, status_campaigns(out))


@handles("GetRespondentStatus")
def get_respondent_status(state, header, args, outs):
    """The statuses after the paging position (campaign, then status id); a page past the end
    is empty and carries the end flag."""
    key = (args["pIDUserAccount"], args["pIDSurvey"])
    position = (args["pLastIDCampaign"], args["pLastIDRespondentStatus"])
    statuses = state.statuses.get(key, {})
    ids = sorted(t for t in statuses if t > position)
    page = [{"log": 0, "campaign": c, "status": r, "mode": 0, "body": statuses[(c, r)]["body"]}
            for c, r in ids[:PAGE]]
    last = max((e["log"] for e in state.status_logs.get(key, [])), default=0)
    return log_forms.write_status_log(not page, last, status_campaigns(page))


@handles("GetCountRespondentStatus")
def count_respondent_statuses(state, header, args, outs):
    return len(state.statuses.get((args["pIDUserAccount"], args["pIDSurvey"]), {}))


@handles("GetLastIDLogRespondentStatus", "GetFirstIDLogRespondentStatus")
def status_log_ids(state, header, args, outs):
    changes = state.status_logs.get((args["pIDUserAccount"], args["pIDSurvey"]), [])
    outs["pHasResult"] = bool(changes)
    if not changes:
        return 0
    return changes[0 if state.current_op == "GetFirstIDLogRespondentStatus" else -1]["log"]


@handles("GetUserAdressBook")
def get_address_book(state, header, args, outs):
    return state.address_books.get(args["pIdUserAccount"], "")


@handles("PostUserAdressBook")
def post_address_book(state, header, args, outs):
    state.address_books[args["pIdUserAccount"]] = args["pAdressBook"]


@handles("GetSSOWebServices")
def get_sso_web_services(state, header, args, outs):
    return state.sso


@handles("GetBaseURL")
def get_base_url(state, header, args, outs):
    return state.base_url


@handles("LoginExist")
def login_exist(state, header, args, outs):
    login = decode_text(args["pLogin"])
    for ident, account in state.accounts.items():
        if account.get("login") == login:
            outs["pIDUserAccount"] = ident
            return True
    return False


@handles("GetDateTime")
def get_date_time(state, header, args, outs):
    return time.strftime("%Y%m%d%H%M")


@handles("PostBlocUploadedFileHeader")
def post_upload_header(state, header, args, outs):
    key = (args["pIDUserAccount"], args["pIDSurvey"], args["pHash"])
    state.uploads[key] = [args["pSerialized"], [], []]


@handles("PostBlocUploadedFile")
def post_upload_block(state, header, args, outs):
    key = (args["pIDUserAccount"], args["pIDSurvey"], args["pHash"])
    upload = state.uploads.setdefault(key, ["", [], []])
    upload[1].append(args["pBlocBA"])
    upload[2].append(args["pKey"])


@handles("PostLogReportVisitor")
def post_report_visitor_log(state, header, args, outs):
    state.report_visitor_logs[(args["pIDUserAccount"], args["pIDSurvey"])] = args["pLogReportVisitorCollec"]


@handles("GetLogReportVisitor", "GetReportVisitor")
def get_report_visitor_log(state, header, args, outs):
    return state.report_visitor_logs.get((args["pIDUserAccount"], args["pIDSurvey"]), b"")


@handles("SetSurveyMapping")
def set_survey_mapping(state, header, args, outs):
    state.mappings[args["pID"]] = (args["pIDUserAccountFrom"], args["pSerialised"])


@handles("UpdateSurveyMapping")
def update_survey_mapping(state, header, args, outs):
    if args["pID"] in state.mappings:
        state.mappings[args["pID"]] = (state.mappings[args["pID"]][0], args["pSerialized"])


@handles("GetSurveyMapping")
def get_survey_mapping(state, header, args, outs):
    return [text for ident, (account, text) in sorted(state.mappings.items())
            if account == args["pIDUAUserAccount"]]


@handles("DeleteSurveyMapping")
def delete_survey_mapping(state, header, args, outs):
    state.mappings.pop(args["pIDSurveyMapping"], None)


@handles("NewSurveyMappingID")
def new_survey_mapping_id(state, header, args, outs):
    state.ids["mapping"] += 1
    return state.ids["mapping"]


RESOURCE_KINDS = {"GetFontResource": "fonts", "GetStarsResources": "StarsQuestions",
                  "GetSelect2Resources": "select2", "GetDownloadFontsResources": "fonts",
                  "GetDownloadStarsResources": "StarsQuestions",
                  "GetDownloadSelect2Resources": "select2"}


@handles("GetFontResource", "GetStarsResources", "GetSelect2Resources")
def get_resource_list(state, header, args, outs):
    return state.resources.get(RESOURCE_KINDS[state.current_op], {}).get("list", "")


@handles("GetDownloadFontsResources", "GetDownloadStarsResources", "GetDownloadSelect2Resources")
def get_resource_bundle(state, header, args, outs):
    kind = state.resources.get(RESOURCE_KINDS[state.current_op], {})
    return kind.get("bundles", {}).get(args["pDirName"], "")


@handles("VerifySurveyHash")
def verify_survey_hash(state, header, args, outs):
    data = state.surveys.get((args["pIDUserAccount"], args["pIDSurvey"]))
    return data is not None and md5_hex(data.hex().upper()) == args["pHash"]


@handles("VerifyCampaignHash")
def verify_campaign_hash(state, header, args, outs):
    text = state.campaigns.get((args["pIDUserAccount"], args["pIDSurvey"], args["pIDCampaign"]))
    return text is not None and md5_hex(text) == args["pHash"]


@handles("GetUploadedFile")
def get_uploaded_file(state, header, args, outs):
    key = (args["pIDUserAccount"], args["pIDSurvey"], args["pIDCampaign"], args["pIDRS"],
           args["pIDQuestionItem"])
    record = state.files.get(key)
    if record is None:
        outs["pFUSerialized"] = ""
        return b""
    outs["pFUSerialized"] = record["meta"]
    length = args["pLength"]
    if record.get("piece", 0) > 0:
        length = min(length, record["piece"])
    data = bytes.fromhex(record["hex"])
    return data[args["pOffset"]:args["pOffset"] + length]


@handles("updateUploadedFileCollec")
def update_uploaded_file_collec(state, header, args, outs):
    return args["pSerialized"]


@handles("GetBounceEmailNBAndIDs")
def bounce_ids(state, header, args, outs):
    outs.update(pNbEmailBounce=max(0, state.bounce_max), pMinID=0, pMaxID=state.bounce_max)


@handles("SendPasswordInitEmailRespondents")
def password_init_emails(state, header, args, outs):
    outs["realProcessRespondent"] = len([i for i in args["pIDSList"].split(",") if i])
    return 0


@handles("SendPasswordRecoveryEmail")
def password_recovery_email(state, header, args, outs):
    """0: the reset link went to the account's address; 2: no such login (the user is told the
    same); 1: the account has no address ("email": "" in the fixture); a positive
    nbLockMinutesRemains ("recovery_lock" minutes) refuses the request for now."""
    login = decode_text(args["pLogin"])
    for account in state.accounts.values():
        if account.get("login") == login:
            if account.get("recovery_lock", 0) > 0:
                outs["nbLockMinutesRemains"] = account["recovery_lock"]
                return 0
            return 1 if account.get("email", "x") == "" else 0
    return 2


# Operations with a header whose call carries no hash to check: the login, the password recovery
# asked for before any login, and those the client sends with the header as it stands.
UNHASHED = {"GetUserAccount", "SendPasswordRecoveryEmail", "HasWindowsSecureConfigured", "HasAntiviralScanConfigured",
            "BlockInfectedFiles", "CanForceConnection", "GetFontResource", "GetStarsResources",
            "GetSelect2Resources", "GetDownloadFontsResources", "GetDownloadStarsResources",
            "GetDownloadSelect2Resources"}


def run_operation(state, op_name, header, args):
    _, has_header, params, result_kind = BY_NAME[op_name]
    outs = {}
    for name, kind, direction in params:
        if direction != "in":
            outs[name] = copy.deepcopy(args[name])
    reply_header = dict(header) if header is not None else None
    if reply_header is not None:
        reply_header["ErrorNo"] = 0
        reply_header["ErrorMessage"] = ""
        reply_header["ServerDate"] = time.strftime("%Y%m%d%H%M")
    if has_header and op_name not in UNHASHED:
        ident = header["IDUserAccount"]
        expected = md5_hex(state.hashed.get(ident, "") + str(ident) + str(header["TransNum"]))
        if ident not in state.hashed or header["Hash"] != expected:
            reply_header["ErrorNo"] = 12
            return reply_header, empty_of(result_kind), outs
    handler = HANDLERS.get(op_name)
    state.current_op = op_name
    state.args.append([op_name, {name: (len(value) if isinstance(value, bytes) else value)
                                 for name, value in args.items()}])
    for name, value in args.items():
        if isinstance(value, bytes):
            state.blobs.append([op_name, name, value.hex()])
    queued = state.queues.get(op_name)
    if queued:
        entry = queued.pop(0)
        result = bytes.fromhex(entry["hex"]) if "hex" in entry else entry.get("result")
        if result is None:
            result = empty_of(result_kind)
        outs.update(entry.get("outs", {}))
        if reply_header is not None and reply_header["IDUserAccount"] in state.trans:
            state.trans[reply_header["IDUserAccount"]] += 1
            reply_header["TransNum"] = state.trans[reply_header["IDUserAccount"]]
        return reply_header, result, outs
    if op_name in state.replies:
        canned = state.replies[op_name]
        result = base64.b64decode(canned) if result_kind == "bytes" else canned
        if reply_header is not None and reply_header["IDUserAccount"] in state.trans:
            state.trans[reply_header["IDUserAccount"]] += 1
            reply_header["TransNum"] = state.trans[reply_header["IDUserAccount"]]
        return reply_header, result, outs
    result = handler(state, reply_header, args, outs) if handler else None
    if result is None:
        result = empty_of(result_kind)
    if reply_header is not None and reply_header["IDUserAccount"] in state.trans:
        ident = reply_header["IDUserAccount"]
        if op_name == "GetUserAccount" and reply_header["ErrorNo"] == 1:
            pass  # a locked account keeps its number: the client logs in again with its backup
        else:
            state.trans[ident] += 1
        reply_header["TransNum"] = state.trans[ident]
    return reply_header, result, outs


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_raw(self, status, reason, headers, body, drop_after=None):
        head = "HTTP/1.1 %d %s\r\n" % (status, reason)
        for name, value in headers:
            head += "%s: %s\r\n" % (name, value)
        head += "Content-Length: %d\r\n\r\n" % len(body)
        data = head.encode("latin-1") + body
        if drop_after is not None:
            self.wfile.write(data[:drop_after])
            self.wfile.flush()
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        self.wfile.write(data)
        self.wfile.flush()

    def do_POST(self):
        state = self.server.state
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        if self.path == "/control":
            self.control(json.loads(body or b"{}"))
            return
        if self.path != SOAP_PATH:
            self.plain_page("POST", body)
            return
        key = self.server.key
        with self.server.lock:
            try:
                op_name, header, args = parse_request(body)
            except (ValueError, ET.ParseError) as error:
                reply = write_fault("Bad request: %s" % error)
                self.send_raw(500, "Internal Server Error",
                              [("Content-Type", 'text/xml; charset="utf-8"'),
                               (SIGNATURE_HEADER, sign(key, reply))], reply)
                return
            action = self.headers.get("SOAPAction", "").strip('"')
            signature = self.headers.get(SIGNATURE_HEADER, "")
            if action != ACTION_PREFIX + op_name:
                outcome = ("fault", "Wrong SOAPAction " + action)
            elif not hmac.compare_digest(signature, sign(key, body)):
                outcome = ("fault", "The request's signature does not match")
            else:
                outcome = None
            fault = state.take_fault(op_name)
            state.calls.append([op_name, fault["kind"] if fault else (outcome[0] if outcome else "ok")])
            if outcome is None and (fault is None or fault["kind"] in ("delay", "drop", "badsig",
                                                                       "nosig", "errorno")):
                reply_header, result, outs = run_operation(state, op_name, header, args)
                if fault and fault["kind"] == "errorno":
                    reply_header["ErrorNo"] = int(fault["no"])
                reply = write_reply(op_name, reply_header, result, outs)
                status = 200
            else:
                reply = write_fault(outcome[1] if outcome else fault.get("message", ""))
                status = 500
        if fault and fault["kind"] == "delay":
            time.sleep(fault.get("ms", 0) / 1000.0)
        if fault and fault["kind"] == "500":
            self.send_raw(500, "Internal Server Error", [("Content-Type", "text/plain")],
                          b"Internal Server Error")
            return
        signature = sign(key, reply)
        if fault and fault["kind"] == "badsig":
            signature = sign(key + b"x", reply)
        headers = [("Content-Type", 'text/xml; charset="utf-8"')]
        if not (fault and fault["kind"] == "nosig"):
            headers.append((SIGNATURE_HEADER, signature))
        reason = "OK" if status == 200 else "Internal Server Error"
        drop = fault.get("after", 0) if fault and fault["kind"] == "drop" else None
        self.send_raw(status, reason, headers, reply, drop)

    def plain_page(self, method, body):
        """Pages for plain HTTP requests: "/status/<n>" answers status n with the body
        "status <n>", "/stall/<ms>" answers after that many milliseconds, "/echo" answers the
        request's body, ".../SAML2/POST" sets a session cookie for a posted SAMLResponse,
        "/idp/login" is an identity provider's page whose script posts an assertion to
        "/Shibboleth.sso/SAML2/POST" as soon as it loads, anything else "hello" CR LF "world".
        Each request is logged with its Cookie header."""
        state = self.server.state
        with self.server.lock:
            state.calls.append([method + " " + self.path, self.headers.get("Cookie", "")])
        parts = self.path.split("/")
        if len(parts) == 3 and parts[1] == "status":
            status = int(parts[2])
            self.send_raw(status, "Status", [("Content-Type", "text/plain")], b"status %d" % status)
        elif len(parts) == 3 and parts[1] == "stall":
            time.sleep(int(parts[2]) / 1000.0)
            self.send_raw(200, "OK", [("Content-Type", "text/plain")], b"late")
        elif self.path == "/echo":
            self.send_raw(200, "OK", [("Content-Type", "text/plain")], body)
        elif self.path == "/idp/login":
            page = (b'<!DOCTYPE html><html><head><title>Sign in</title></head>'
                    b'<body onload="document.forms[0].submit()">'
                    b'<form method="post" action="/Shibboleth.sso/SAML2/POST">'
                    b'<input type="hidden" name="RelayState" value="ss:mem:1">'
                    b'<input type="hidden" name="SAMLResponse" value="PHNhbWxwOlJlc3BvbnNlPklkUEFC">'
                    b'<noscript><button type="submit">Continue</button></noscript>'
                    b'</form></body></html>')
            self.send_raw(200, "OK", [("Content-Type", "text/html; charset=utf-8")], page)
        elif self.path.upper().endswith("/SAML2/POST"):
            # A single-sign-on service provider: a posted SAMLResponse is answered with its
            # session cookie and a redirect; anything else is refused without a cookie.
            if method == "POST" and b"SAMLResponse=" in body:
                self.send_raw(302, "Found", [("Location", "/"), ("Set-Cookie", "_opensaml_req=1; path=/"),
                                             ("Set-Cookie", "_shibsession_7361=TOKEN-" + body.decode("ascii", "replace")[-4:] + "; path=/; HttpOnly")], b"")
            else:
                self.send_raw(403, "Forbidden", [("Content-Type", "text/html")], b"<p>no assertion</p>")
        else:
            self.send_raw(200, "OK", [("Content-Type", "text/plain")], b"hello\r\nworld")

    def do_GET(self):
        self.plain_page("GET", b"")

    def control(self, command):
        state = self.server.state
        with self.server.lock:
            answer = {}
            if command.get("reset"):
                state.reset()
            if "faults" in command:
                state.faults.extend(command["faults"])
            if "replies" in command:
                state.replies.update(command["replies"])
            if "queue" in command:
                for op, replies in command["queue"].items():
                    state.queues.setdefault(op, []).extend(replies)
            if "seed" in command:
                seed = command["seed"]
                for s in seed.get("surveys", []):
                    state.surveys[(s["account"], s["id"])] = bytes.fromhex(s["hex"])
                for c in seed.get("campaigns", []):
                    state.campaigns[(c["account"], c["survey"], c["id"])] = c["text"]
                for f in seed.get("files", []):
                    state.files[(f["account"], f["survey"], f["campaign"], f["status"],
                                 f["item"])] = f
                for b in seed.get("address_books", []):
                    state.address_books[b["account"]] = b["text"]
                for a in seed.get("accounts", []):
                    state.accounts[int(a["id"])] = dict(a)
                    state.trans[int(a["id"])] = int(a.get("trans", 1000))
            if command.get("clear_faults"):
                state.faults = []
            if command.get("forget_calls"):
                state.calls, state.args, state.blobs = [], [], []
            if command.get("holdings"):
                answer["holdings"] = state.holdings()
            if command.get("blobs"):
                answer["blobs"] = state.blobs
            if "bounce_max" in command:
                state.bounce_max = command["bounce_max"]
            if command.get("calls"):
                answer["calls"] = state.calls
            if command.get("args"):
                answer["args"] = state.args
            if command.get("state"):
                answer["state"] = state.summary()
        self.send_raw(200, "OK", [("Content-Type", "application/json")],
                      json.dumps(answer).encode("utf-8"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fixtures", default="")
    options = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.state = State(options.fixtures)
    server.key = os.environ.get("SURVEY_SERVER_KEY", "").encode("latin-1")
    server.lock = threading.Lock()
    # The test that started the double may die without stopping it: then the double ends too.
    parent = os.getppid()

    def watch_parent():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
