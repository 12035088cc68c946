// Compiler: recursive-descent parser that turns each expression into a small tree and emits
// register-machine code for it right away; statements are emitted while they are parsed.
#include <map>
#include <memory>
#include <string>

#include "lexer.h"
#include "opcodes.h"
#include "vm.h"

namespace {

struct CompileError {
  std::string msg;
  int line, col;
};

enum NodeKind {
  N_NULL, N_INT, N_FLOAT, N_STR, N_BOOL, N_CONSTVAL, N_LOCAL, N_OUTER, N_ENV, N_THIS, N_BASE, N_ROOT,
  N_MEMBER, N_CALL, N_UNARY, N_BINARY, N_AND, N_OR, N_TERNARY, N_ASSIGN, N_INC, N_TABLE, N_ARRAY, N_FUNC,
  N_CLASS, N_TYPEOF, N_CLONE, N_DELETE, N_RESUME, N_COMMA
};

struct Node;
struct ClassMemberNode {
  Node *key, *val, *attrs;
  bool isstatic;
};

struct Node {
  NodeKind kind;
  int op = 0;
  int32_t ival = 0;
  float fval = 0;
  SQObjectPtr val;  // strings, names and constant values
  Node *a = nullptr, *b = nullptr, *c = nullptr;
  std::vector<Node *> list;
  std::vector<ClassMemberNode> members;
};

struct LocalVar {
  SQObjectPtr name;
  int reg;
  int infoindex;
  bool captured = false;
};

struct LoopInfo {
  std::vector<int> breaks, continues;
  int ntraps;
  int closereg;
  bool isswitch;
};

struct ConstKey {
  uint32_t type;
  uint64_t raw;
  bool operator<(const ConstKey &o) const { return type != o.type ? type < o.type : raw < o.raw; }
};

struct FuncState {
  FuncState *parent = nullptr;
  SQObjectPtr protoref;
  SQFunctionProto *proto = nullptr;
  std::vector<LocalVar> locals;
  int freereg = 0;
  int maxstack = 2;
  std::vector<LoopInfo> loops;
  int ntraps = 0;
  int curline = 0;
  int lastlineop = 0;     // the line the last OP_LINE told
  bool lineopen = false;  // the last instruction is an OP_LINE of a statement still open
  std::map<ConstKey, int> constmap;
};

constexpr int kMaxRegs = 256;  // registers of a function (this, parameters, locals, temporaries), as in 3.0
constexpr int kMaxDepth = 1000;

class Compiler {
 public:
  Compiler(SQVM *v, const char *src, SQInteger len, const char *sourcename)
      : v_(v), ss_(v->ss), lex_(src, len), source_(MakeString(v->ss, sourcename)) {}

  bool Run(SQObjectPtr &out, std::string &err, int &line, int &col) {
    try {
      FuncState fs;
      OpenFunction(fs, MakeString(ss_, "main"));
      DeclareLocal(MakeString(ss_, "vargv"));  // the main chunk takes any arguments
      fs.proto->varparams = true;
      Lex();
      while (lex_.token != TK_EOF) ListedStatement();
      fs_->curline = lex_.tokline;  // the return at the end stands on the last line
      LineOp(fs_->curline, true);
      Emit(OP_RETURN, 0, 0, 0);
      CloseFunction();
      out = SQObjectPtr(NewClosure(ss_, fs.proto));
      return true;
    } catch (CompileError &e) {
      err = e.msg;
      line = e.line;
      col = e.col;
      return false;
    }
  }

 private:
  SQVM *v_;
  SQSharedState *ss_;
  SQLexer lex_;
  SQObjectPtr source_;
  FuncState *fs_ = nullptr;
  std::vector<std::unique_ptr<Node>> nodes_;
  int depth_ = 0;

  // Errors point where the lexer stands: just after the offending token.
  [[noreturn]] void Error(const std::string &msg) { throw CompileError{msg, lex_.line, lex_.col}; }

  void Lex() {
    if (lex_.Lex() == TK_ERROR) Error(lex_.error);
  }
  void Expect(int tok) {
    if (lex_.token != tok) {
      if (tok == TK_IDENTIFIER) Error("expected 'IDENTIFIER'");
      Error(std::string("expected '") + SQLexer::TokenText(tok) + "'");
    }
    Lex();
  }
  SQObjectPtr ExpectIdent() {
    if (lex_.token != TK_IDENTIFIER) Error("expected 'IDENTIFIER'");
    SQObjectPtr s = MakeString(ss_, lex_.svalue.data(), (SQInteger)lex_.svalue.size());
    Lex();
    return s;
  }
  bool IsEndOfStatement() const {
    return lex_.newlinebefore || lex_.token == TK_EOF || lex_.token == '}' || lex_.token == ';';
  }
  void EndStatement() {
    if (lex_.token == ';') {
      Lex();
      return;
    }
    if (!IsEndOfStatement()) Error("end of statement expected (; or lf)");
  }
  // A statement of a list (the script, a block, a function body, a case): its end is asked for
  // unless its last token was '}' or ';'. Statements themselves leave their ';' to their caller.
  void ListedStatement() {
    Statement();
    if (lex_.prevtoken != '}' && lex_.prevtoken != ';') EndStatement();
  }
  // A ';' right after a block or an empty statement belongs to it: no statement of its own,
  // which the debug hook would hear (as in 3.0).
  void OwnSemicolon() {
    if (lex_.token == ';') Lex();
  }

  struct DepthGuard {
    Compiler *c;
    explicit DepthGuard(Compiler *cc) : c(cc) {
      if (++c->depth_ > kMaxDepth) c->Error("nesting too deep");
    }
    ~DepthGuard() { --c->depth_; }
  };

  // ---------------------------------------------------------------- function state
  void OpenFunction(FuncState &fs, const SQObjectPtr &name) {
    fs.parent = fs_;
    fs.proto = new SQFunctionProto();
    fs.protoref = SQObjectPtr(fs.proto);
    fs.proto->name = name;
    fs.proto->source = source_;
    fs.proto->linehooks = ss_->debuginfo;
    fs_ = &fs;
    DeclareLocal(MakeString(ss_, "this"));
  }
  void CloseFunction() {
    FuncState &fs = *fs_;
    for (LocalVar &l : fs.locals)
      if (l.infoindex >= 0) fs.proto->locals[l.infoindex].endpc = (uint32_t)fs.proto->code.size();
    fs.proto->stacksize = (uint16_t)(fs.maxstack + 1);
    fs_ = fs.parent;
  }
  int Pc() const { return (int)fs_->proto->code.size(); }
  int Emit(uint8_t op, int a, int b, int c, uint8_t k = 0) {
    SQInstr i;
    i.op = op;
    i.k = k;
    i.a = (uint16_t)a;
    i.b = (uint16_t)b;
    i.c = (uint16_t)c;
    return Push(i);
  }
  int EmitSBX(uint8_t op, int a, int32_t sbx) {
    SQInstr i;
    i.op = op;
    i.k = 0;
    i.a = (uint16_t)a;
    i.sbx = sbx;
    return Push(i);
  }
  // Each instruction is named, in error reports, getstackinfos and the debug hook's calls and
  // returns, at the line where its statement begins (fs_->curline), as 3.0 names it: a call or
  // an expression written across several lines is named at its statement's first line. The
  // parts of a statement that come after a statement nested in it (the step of a for, the
  // condition of a do-while, the value of a case after the first) are named at the line where
  // they begin (3.0 names the last statement before them, which has ended), and the code of a
  // lambda at the line where its expression ends (as 3.0).
  int Push(const SQInstr &i) {
    SQFunctionProto *p = fs_->proto;
    int line = fs_->curline ? fs_->curline : lex_.tokline;
    if (p->lines.empty() || p->lines.back().line != line) p->lines.push_back({(uint32_t)p->code.size(), line});
    p->code.push_back(i);
    fs_->lineopen = false;
    return (int)p->code.size() - 1;
  }
  int EmitJump(uint8_t op = OP_JMP, int a = 0) { return EmitSBX(op, a, 0); }
  // Code compiled with debug information tells the debug hook of each statement that starts on
  // another line than the last one told, and of the line a function ends on, even the same one,
  // as 3.0 does: a line is heard where a statement starts, not again within it. A statement
  // whose first inner statement starts before any code of its own (a block, a function's body,
  // a do-while) hears that statement's line instead of its own, in its own place: so the first
  // line of a do-while's body is heard once, before the loop.
  void LineOp(int line, bool always) {
    FuncState &fs = *fs_;
    if (!fs.proto->linehooks || (!always && line == fs.lastlineop)) return;
    if (fs.lineopen && !always) {
      SQFunctionProto *p = fs.proto;
      p->code.pop_back();
      if (!p->lines.empty() && p->lines.back().pc == p->code.size()) p->lines.pop_back();
    }
    fs.lastlineop = line;
    EmitSBX(OP_LINE, 0, line);
    fs.lineopen = !always;
  }
  // A statement ends: the next one's line is heard in a place of its own.
  struct StatementEnd {
    Compiler *c;
    ~StatementEnd() { c->fs_->lineopen = false; }
  };
  void PatchTo(int pc, int target) { fs_->proto->code[pc].sbx = target - (pc + 1); }
  void PatchHere(int pc) { PatchTo(pc, Pc()); }
  void JumpBack(int target) { EmitSBX(OP_JMP, 0, target - (Pc() + 1)); }

  int AllocReg() {
    int r = fs_->freereg++;
    if (fs_->freereg > kMaxRegs) Error("internal compiler error: too many locals");
    if (fs_->freereg > fs_->maxstack) fs_->maxstack = fs_->freereg;
    return r;
  }
  int NumLocalRegs() const { return (int)fs_->locals.size(); }
  bool IsLocalReg(int r) const { return r < NumLocalRegs(); }

  // A local; a hidden one (a value the statement keeps, as a foreach's container) gets no
  // debug information, so no error report or getlocal shows it.
  int DeclareLocal(const SQObjectPtr &name, bool hidden = false) {
    FuncState &fs = *fs_;
    int reg = (int)fs.locals.size();
    if (fs.freereg <= reg) AllocReg();
    int infoindex = -1;
    if (!hidden) {
      SQLocalVarInfo info;
      info.name = name;
      info.reg = (uint16_t)reg;
      info.startpc = (uint32_t)fs.proto->code.size();
      info.endpc = UINT32_MAX;
      fs.proto->locals.push_back(info);
      infoindex = (int)fs.proto->locals.size() - 1;
    }
    fs.locals.push_back({name, reg, infoindex});
    return reg;
  }
  // Leaves a local out of the debug information: no error report or getlocal shows it.
  void HideLocal(int infoindex) {
    if (infoindex < 0) return;
    SQLocalVarInfo &info = fs_->proto->locals[(size_t)infoindex];
    info.startpc = info.endpc = UINT32_MAX;  // EndScope sets endpc only: startpc keeps it out
  }
  // Ends the scope of locals from index 'first' on; emits a close when any was captured.
  void EndScope(int first) {
    FuncState &fs = *fs_;
    bool captured = false;
    for (int i = first; i < (int)fs.locals.size(); ++i) {
      if (fs.locals[i].infoindex >= 0) fs.proto->locals[fs.locals[i].infoindex].endpc = (uint32_t)Pc();
      captured |= fs.locals[i].captured;
    }
    if (captured) Emit(OP_CLOSE, first, 0, 0);
    fs.locals.resize(first);
    fs.freereg = first;
  }

  int AddConst(const SQObjectPtr &o) {
    ConstKey key{(uint32_t)o._type, o._unVal.raw};
    auto it = fs_->constmap.find(key);
    if (it != fs_->constmap.end()) return it->second;
    int idx = (int)fs_->proto->consts.size();
    fs_->proto->consts.push_back(o);
    fs_->constmap[key] = idx;
    return idx;
  }

  // ---------------------------------------------------------------- name resolution
  static int FindLocal(FuncState *fs, SQString *name) {
    for (int i = (int)fs->locals.size() - 1; i >= 0; --i)
      if (_string(fs->locals[i].name) == name) return i;
    return -1;
  }
  int FindOuter(FuncState *fs, const SQObjectPtr &name) {
    SQFunctionProto *p = fs->proto;
    for (size_t i = 0; i < p->outers.size(); ++i)
      if (_string(p->outers[i].name) == _string(name)) return (int)i;
    if (!fs->parent) return -1;
    int li = FindLocal(fs->parent, _string(name));
    if (li >= 0) {
      fs->parent->locals[li].captured = true;
      p->outers.push_back({name, true, (uint16_t)fs->parent->locals[li].reg});
      return (int)p->outers.size() - 1;
    }
    int oi = FindOuter(fs->parent, name);
    if (oi < 0) return -1;
    p->outers.push_back({name, false, (uint16_t)oi});
    return (int)p->outers.size() - 1;
  }

  Node *NewNode(NodeKind k) {
    nodes_.push_back(std::make_unique<Node>());
    Node *n = nodes_.back().get();
    n->kind = k;
    return n;
  }
  Node *NewNode(NodeKind k, Node *a, Node *b = nullptr, int op = 0) {
    Node *n = NewNode(k);
    n->a = a;
    n->b = b;
    n->op = op;
    return n;
  }
  Node *StrNode(const SQObjectPtr &s) {
    Node *n = NewNode(N_STR);
    n->val = s;
    return n;
  }
  Node *ConstNode(const SQObjectPtr &o) {
    Node *n;
    switch (o._type) {
      case OT_INTEGER: n = NewNode(N_INT); n->ival = _integer(o); return n;
      case OT_FLOAT: n = NewNode(N_FLOAT); n->fval = _float(o); return n;
      case OT_STRING: return StrNode(o);
      case OT_NULL: return NewNode(N_NULL);
      case OT_BOOL: n = NewNode(N_BOOL); n->ival = _integer(o); return n;
      default: n = NewNode(N_CONSTVAL); n->val = o; return n;
    }
  }
  Node *ResolveIdent(const SQObjectPtr &name) {
    int li = FindLocal(fs_, _string(name));
    if (li >= 0) {
      Node *n = NewNode(N_LOCAL);
      n->ival = fs_->locals[li].reg;
      n->val = name;
      return n;
    }
    int oi = FindOuter(fs_, name);
    if (oi >= 0) {
      Node *n = NewNode(N_OUTER);
      n->ival = oi;
      n->val = name;
      return n;
    }
    if (ss_->consttable._type == OT_TABLE) {
      SQObjectPtr c;
      if (_table(ss_->consttable)->Get(name, c)) return ConstNode(c);
    }
    Node *n = NewNode(N_ENV);
    n->val = name;
    return n;
  }

  // ---------------------------------------------------------------- expressions
  Node *CommaExpr() {
    Node *e = Exp();
    if (lex_.token != ',') return e;
    Node *n = NewNode(N_COMMA);
    n->list.push_back(e);
    while (lex_.token == ',') {
      Lex();
      n->list.push_back(Exp());
    }
    return n;
  }
  // The register of the local an expression's value is as it stands (the local itself, an
  // assignment to it, a prefix ++/-- of it, or a comma list ending in one of those), else -1.
  static int LocalOf(const Node *n) {
    switch (n->kind) {
      case N_LOCAL: return n->ival;
      case N_THIS: return 0;
      case N_ASSIGN: return n->a->kind == N_LOCAL || n->a->kind == N_THIS ? LocalOf(n->a) : -1;
      case N_INC: return n->ival == 1 && (n->a->kind == N_LOCAL || n->a->kind == N_THIS) ? LocalOf(n->a) : -1;
      case N_COMMA: return LocalOf(n->list.back());
      default: return -1;
    }
  }
  // 'this' is a local like any other (register 0); a member of 'base' is read only.
  static bool IsLValue(Node *n) {
    return n->kind == N_LOCAL || n->kind == N_THIS || n->kind == N_OUTER || n->kind == N_ENV ||
           (n->kind == N_MEMBER && n->a->kind != N_BASE);
  }
  Node *Exp() {
    DepthGuard g(this);
    Node *lhs = Ternary();
    int op = lex_.token;
    switch (op) {
      case '=': case TK_NEWSLOT: case TK_PLUSEQ: case TK_MINUSEQ: case TK_MULEQ: case TK_DIVEQ: case TK_MODEQ: {
        if (!IsLValue(lhs)) Error("can't assign expression");
        Node *n = NewNode(N_ASSIGN);
        Lex();
        n->a = lhs;
        n->op = op;
        n->b = Exp();
        if (op == TK_NEWSLOT && lhs->kind != N_MEMBER && lhs->kind != N_ENV) Error("can't 'create' a local slot");
        return n;
      }
    }
    return lhs;
  }
  Node *Ternary() {
    Node *c = LogicalOr();
    if (lex_.token != '?') return c;
    Lex();
    Node *n = NewNode(N_TERNARY);
    n->a = c;
    n->b = Exp();
    Expect(':');
    n->c = Exp();
    return n;
  }
  Node *LogicalOr() {
    Node *l = LogicalAnd();
    while (lex_.token == TK_OR) {
      Lex();
      l = NewNode(N_OR, l, LogicalAnd());
    }
    return l;
  }
  // 'in' and 'instanceof' bind as loosely as '&&': "k" in t == x is "k" in (t == x), and
  // a && "k" in t is a && ("k" in t).
  Node *LogicalAnd() {
    Node *l = AndOperand();
    while (lex_.token == TK_AND) {
      Lex();
      l = NewNode(N_AND, l, AndOperand());
    }
    return l;
  }
  Node *AndOperand() {
    Node *l = BitOr();
    for (;;) {
      switch (lex_.token) {
        case TK_IN: Lex(); l = NewNode(N_BINARY, l, BitOr(), OP_IN); break;
        case TK_INSTANCEOF: Lex(); l = NewNode(N_BINARY, l, BitOr(), OP_INSTANCEOF); break;
        default: return l;
      }
    }
  }
  Node *BitOr() {
    Node *l = BitXor();
    while (lex_.token == '|') {
      Lex();
      l = NewNode(N_BINARY, l, BitXor(), OP_BOR);
    }
    return l;
  }
  Node *BitXor() {
    Node *l = BitAnd();
    while (lex_.token == '^') {
      Lex();
      l = NewNode(N_BINARY, l, BitAnd(), OP_BXOR);
    }
    return l;
  }
  Node *BitAnd() {
    Node *l = Equality();
    while (lex_.token == '&') {
      Lex();
      l = NewNode(N_BINARY, l, Equality(), OP_BAND);
    }
    return l;
  }
  Node *Equality() {
    Node *l = Relational();
    for (;;) {
      int op;
      switch (lex_.token) {
        case TK_EQ: op = OP_EQ; break;
        case TK_NE: op = OP_NE; break;
        case TK_3WAYSCMP: op = OP_CMP3; break;
        default: return l;
      }
      Lex();
      l = NewNode(N_BINARY, l, Relational(), op);
    }
  }
  Node *Relational() {
    Node *l = Shift();
    for (;;) {
      int op;
      switch (lex_.token) {
        case '<': op = OP_LT; break;
        case '>': op = OP_GT; break;
        case TK_LE: op = OP_LE; break;
        case TK_GE: op = OP_GE; break;
        default: return l;
      }
      Lex();
      l = NewNode(N_BINARY, l, Shift(), op);
    }
  }
  Node *Shift() {
    Node *l = Additive();
    for (;;) {
      int op;
      switch (lex_.token) {
        case TK_SHIFTL: op = OP_SHL; break;
        case TK_SHIFTR: op = OP_SHR; break;
        case TK_USHIFTR: op = OP_USHR; break;
        default: return l;
      }
      Lex();
      l = NewNode(N_BINARY, l, Additive(), op);
    }
  }
  Node *Additive() {
    Node *l = Multiplicative();
    for (;;) {
      int op;
      switch (lex_.token) {
        case '+': op = OP_ADD; break;
        case '-': op = OP_SUB; break;
        default: return l;
      }
      Lex();
      l = NewNode(N_BINARY, l, Multiplicative(), op);
    }
  }
  Node *Multiplicative() {
    Node *l = Prefixed();
    for (;;) {
      int op;
      switch (lex_.token) {
        case '*': op = OP_MUL; break;
        case '/': op = OP_DIV; break;
        case '%': op = OP_MOD; break;
        default: return l;
      }
      Lex();
      l = NewNode(N_BINARY, l, Prefixed(), op);
    }
  }
  Node *Prefixed() {
    DepthGuard g(this);
    switch (lex_.token) {
      case '-': {
        Lex();
        Node *e = Prefixed();
        if (e->kind == N_INT) {
          e->ival = (int32_t)(0u - (uint32_t)e->ival);
          return e;
        }
        if (e->kind == N_FLOAT) {
          e->fval = -e->fval;
          return e;
        }
        return NewNode(N_UNARY, e, nullptr, OP_UNM);
      }
      case '~': Lex(); return NewNode(N_UNARY, Prefixed(), nullptr, OP_BNOT);
      case '!': Lex(); return NewNode(N_UNARY, Prefixed(), nullptr, OP_NOT);
      case TK_TYPEOF: Lex(); return NewNode(N_TYPEOF, Prefixed());
      case TK_CLONE: Lex(); return NewNode(N_CLONE, Prefixed());
      case TK_RESUME: Lex(); return NewNode(N_RESUME, Prefixed());
      case TK_DELETE: {
        Lex();
        Node *e = Prefixed();
        if (!IsLValue(e) || e->kind != N_MEMBER) {
          if (e->kind == N_LOCAL || e->kind == N_OUTER) Error("cannot delete an (outer) local");
          if (e->kind != N_ENV) Error("can't delete an expression");
          Node *m = NewNode(N_MEMBER, NewNode(N_THIS), StrNode(e->val));
          e = m;
        }
        return NewNode(N_DELETE, e);
      }
      case TK_PLUSPLUS:
      case TK_MINUSMINUS: {
        int delta = lex_.token == TK_PLUSPLUS ? 1 : -1;
        Lex();
        Node *e = Prefixed();
        if (!IsLValue(e)) Error("can't '++' or '--' an expression");
        Node *n = NewNode(N_INC, e);
        n->op = delta;
        n->ival = 1;  // prefix
        return n;
      }
    }
    return Postfix(Factor());
  }
  Node *Postfix(Node *e) {
    for (;;) {
      switch (lex_.token) {
        case '.': {
          Lex();
          SQObjectPtr name = ExpectIdent();
          e = NewNode(N_MEMBER, e, StrNode(name));
          break;
        }
        case '[': {
          if (lex_.newlinebefore) Error("cannot brake deref/or comma needed after [exp]=exp slot declaration");
          Lex();
          Node *k = Exp();
          Expect(']');
          e = NewNode(N_MEMBER, e, k);
          break;
        }
        case '(': {  // a call may start on the next line
          Lex();
          Node *n = NewNode(N_CALL, e);
          // The comma between arguments may be left out.
          while (lex_.token != ')') {
            n->list.push_back(Exp());
            if (lex_.token == ',') {
              Lex();
              if (lex_.token == ')') Error("expression expected, found ')'");
            }
          }
          Lex();
          e = n;
          break;
        }
        case TK_PLUSPLUS:
        case TK_MINUSMINUS: {
          if (lex_.newlinebefore) return e;
          if (!IsLValue(e)) {
            Lex();  // reported past the operator, as 3.0 reports it
            Error("can't '++' or '--' an expression");
          }
          Node *n = NewNode(N_INC, e);
          n->op = lex_.token == TK_PLUSPLUS ? 1 : -1;
          n->ival = 0;
          Lex();
          return n;
        }
        default: return e;
      }
    }
  }
  Node *Factor() {
    DepthGuard g(this);
    Node *n;
    switch (lex_.token) {
      case TK_INTEGER: n = NewNode(N_INT); n->ival = lex_.ivalue; Lex(); return n;
      case TK_FLOAT: n = NewNode(N_FLOAT); n->fval = lex_.fvalue; Lex(); return n;
      case TK_STRING_LITERAL:
        n = StrNode(MakeString(ss_, lex_.svalue.data(), (SQInteger)lex_.svalue.size()));
        Lex();
        return n;
      case TK_NULL: Lex(); return NewNode(N_NULL);
      case TK_TRUE: n = NewNode(N_BOOL); n->ival = 1; Lex(); return n;
      case TK_FALSE: n = NewNode(N_BOOL); n->ival = 0; Lex(); return n;
      case TK_THIS: Lex(); return NewNode(N_THIS);
      case TK_BASE: Lex(); return NewNode(N_BASE);
      case TK_IDENTIFIER: {
        SQObjectPtr name = MakeString(ss_, lex_.svalue.data(), (SQInteger)lex_.svalue.size());
        Lex();
        n = ResolveIdent(name);
        if (n->kind == N_CONSTVAL && n->val._type == OT_TABLE) {  // an enumeration names one member
          Expect('.');
          SQObjectPtr member = ExpectIdent(), c;
          if (!_table(n->val)->Get(member, c))
            Error(std::string("invalid constant [") + _string(name)->data + "." + _string(member)->data + "]");
          n = ConstNode(c);
        }
        return n;
      }
      case TK_DOUBLE_COLON: {
        Lex();
        SQObjectPtr name = ExpectIdent();
        return NewNode(N_MEMBER, NewNode(N_ROOT), StrNode(name));
      }
      case '(': {
        Lex();
        Node *e = CommaExpr();
        Expect(')');
        return e;
      }
      case '[': {
        Lex();
        n = NewNode(N_ARRAY);
        while (lex_.token != ']') {  // the comma between items may be left out
          n->list.push_back(Exp());
          if (lex_.token == ',') Lex();
        }
        Lex();
        return n;
      }
      case '{': {
        Lex();
        n = NewNode(N_TABLE);
        TableBody(n, '}');
        return n;
      }
      case TK_FUNCTION: {
        Lex();
        return FunctionExpr(SQObjectPtr(), false);  // anonymous: no name
      }
      case '@': {
        Lex();
        return FunctionExpr(SQObjectPtr(), true);
      }
      case TK_CLASS: {
        Lex();
        return ClassExpr();
      }
      default: Error("expression expected");
    }
  }
  // "constructor" is a name like any other, except as a member of a table or class, where it
  // starts a method: constructor(...) { ... }.
  bool IsConstructorName() const { return lex_.token == TK_IDENTIFIER && lex_.svalue == "constructor"; }
  void TableBody(Node *n, int terminator) {
    while (lex_.token != terminator) {
      Node *k, *v;
      if (lex_.token == TK_FUNCTION || IsConstructorName()) {
        if (lex_.token == TK_FUNCTION) Lex();
        SQObjectPtr name = ExpectIdent();
        k = StrNode(name);
        v = FunctionExpr(name, false);
      } else if (lex_.token == '[') {
        Lex();
        k = CommaExpr();
        Expect(']');
        Expect('=');
        v = Exp();
      } else if (lex_.token == TK_STRING_LITERAL) {
        k = StrNode(MakeString(ss_, lex_.svalue.data(), (SQInteger)lex_.svalue.size()));
        Lex();
        Expect(':');
        v = Exp();
      } else {
        k = StrNode(ExpectIdent());
        Expect('=');
        v = Exp();
      }
      n->list.push_back(k);
      n->list.push_back(v);
      if (lex_.token == ',') Lex();
    }
    Lex();
  }
  Node *ClassExpr() {
    Node *n = NewNode(N_CLASS);
    if (lex_.token == TK_EXTENDS) {
      Lex();
      n->a = Exp();
    }
    ClassBody(n);
    return n;
  }
  void ClassBody(Node *n) {
    if (lex_.token == TK_ATTR_OPEN) {
      Lex();
      n->c = NewNode(N_TABLE);
      TableBody(n->c, TK_ATTR_CLOSE);
    }
    Expect('{');
    while (lex_.token != '}') {
      ClassMemberNode m{nullptr, nullptr, nullptr, false};
      if (lex_.token == TK_ATTR_OPEN) {
        Lex();
        m.attrs = NewNode(N_TABLE);
        TableBody(m.attrs, TK_ATTR_CLOSE);
      }
      if (lex_.token == TK_STATIC) {
        m.isstatic = true;
        Lex();
      }
      if (lex_.token == TK_FUNCTION) {
        Lex();
        SQObjectPtr name = ExpectIdent();
        m.key = StrNode(name);
        m.val = FunctionExpr(name, false);
      } else if (IsConstructorName()) {
        SQObjectPtr name = ExpectIdent();
        m.key = StrNode(name);
        m.val = FunctionExpr(name, false);
      } else if (lex_.token == '[') {
        Lex();
        m.key = CommaExpr();
        Expect(']');
        Expect('=');
        m.val = Exp();
      } else {
        m.key = StrNode(ExpectIdent());
        Expect('=');
        m.val = Exp();
      }
      n->members.push_back(m);
      if (lex_.token == ';') Lex();
    }
    Lex();
  }

  // Parses a parameter list and body into a nested function; defaults are compiled by the caller.
  Node *FunctionExpr(const SQObjectPtr &name, bool lambda) {
    DepthGuard g(this);
    Node *n = NewNode(N_FUNC);
    Expect('(');
    std::vector<SQObjectPtr> params;
    bool varparams = false;
    while (lex_.token != ')') {
      if (lex_.token == TK_VARPARAMS) {
        if (!n->list.empty()) Error("function with default parameters cannot have variable number of parameters");
        Lex();
        varparams = true;
        if (lex_.token != ')') Error("expected ')'");
        break;
      }
      params.push_back(ExpectIdent());
      if (lex_.token == '=') {
        Lex();
        n->list.push_back(Exp());
      } else if (!n->list.empty()) {
        Error("expected '='");
      }
      if (lex_.token == ',') Lex();
      else if (lex_.token != ')') Error("expected ')' or ','");
    }
    Lex();
    FuncState fs;
    fs.curline = 0;
    OpenFunction(fs, name);
    for (auto &p : params) DeclareLocal(p);
    fs.proto->nparams = (uint16_t)(params.size() + 1);
    fs.proto->ndefaults = (uint16_t)n->list.size();
    fs.proto->varparams = varparams;
    fs.proto->paramnames = params;
    if (varparams) DeclareLocal(MakeString(ss_, "vargv"));
    if (lambda) {
      Node *e = Exp();
      // The line where the expression ends when a line break follows it, else (as 3.0) the line
      // where the token after it ends: a comment over several lines is no line break.
      fs.curline = lex_.newlinebefore ? lex_.prevline : lex_.line;
      ReturnExpr(e);
    } else if (lex_.token == '{') {
      LineOp(lex_.tokline, false);  // the body is a block statement: its first statement takes its place
      Lex();
      while (lex_.token != '}') ListedStatement();
      fs.curline = lex_.tokline;
      fs.lineopen = false;
      Lex();
    } else {
      Statement();  // the body may be any single statement
    }
    LineOp(fs.curline ? fs.curline : lex_.tokline, true);
    Emit(OP_RETURN, 0, 0, 0);
    CloseFunction();
    fs_->proto->protos.push_back(fs.protoref);
    n->ival = (int)fs_->proto->protos.size() - 1;
    return n;
  }

  // ---------------------------------------------------------------- code generation
  bool IsConstant(Node *n) const {
    return n->kind == N_INT || n->kind == N_FLOAT || n->kind == N_STR || n->kind == N_NULL ||
           n->kind == N_BOOL || n->kind == N_CONSTVAL;
  }
  SQObjectPtr ConstValue(Node *n) {
    switch (n->kind) {
      case N_INT: return SQObjectPtr::Int(n->ival);
      case N_FLOAT: return SQObjectPtr::Float(n->fval);
      case N_BOOL: return SQObjectPtr::Bool(n->ival != 0);
      case N_NULL: return SQObjectPtr();
      default: return n->val;
    }
  }
  // Register or constant operand; sets the constant flag bit when it is a constant.
  int ExprRK(Node *n, uint8_t &k, uint8_t bit) {
    if (IsConstant(n)) {
      int idx = AddConst(ConstValue(n));
      if (idx <= 0xFFFF) {
        k |= bit;
        return idx;
      }
    }
    return ExprReg(n);
  }
  int ExprReg(Node *n) {
    if (n->kind == N_LOCAL) return n->ival;
    if (n->kind == N_THIS) return 0;
    int r = AllocReg();
    CompileExpr(n, r);
    return r;
  }
  // Kinds that read all their operands before writing the target, so the target may be a live local.
  static bool WritesLast(Node *n) {
    switch (n->kind) {
      case N_AND: case N_OR: case N_TERNARY: case N_TABLE: case N_ARRAY: case N_CLASS: case N_COMMA: case N_CALL:
      case N_ASSIGN: case N_INC:
        return false;
      default: return true;
    }
  }
  void CompileInto(Node *n, int dst) {
    if (IsLocalReg(dst) && !WritesLast(n)) {
      int save = fs_->freereg;
      int t = AllocReg();
      CompileExpr(n, t);
      Emit(OP_MOVE, dst, t, 0);
      fs_->freereg = save;
      return;
    }
    CompileExpr(n, dst);
  }
  void LoadConst(int dst, const SQObjectPtr &o) {
    switch (o._type) {
      case OT_NULL: Emit(OP_LOADNULL, dst, 1, 0); return;
      case OT_INTEGER: EmitSBX(OP_LOADINT, dst, _integer(o)); return;
      case OT_BOOL: Emit(OP_LOADBOOL, dst, _integer(o), 0); return;
      case OT_FLOAT: {
        SQInstr i;
        i.op = OP_LOADFLOAT;
        i.k = 0;
        i.a = (uint16_t)dst;
        memcpy(&i.bx, &o._unVal.fFloat, 4);
        Push(i);
        return;
      }
      default: {
        SQInstr i;
        i.op = OP_LOADK;
        i.k = 0;
        i.a = (uint16_t)dst;
        i.bx = (uint32_t)AddConst(o);
        Push(i);
      }
    }
  }
  void CompileExpr(Node *n, int dst) {
    DepthGuard g(this);
    int save = fs_->freereg;
    switch (n->kind) {
      case N_NULL: case N_INT: case N_FLOAT: case N_STR: case N_BOOL: case N_CONSTVAL:
        LoadConst(dst, ConstValue(n));
        break;
      case N_LOCAL:
        if (n->ival != dst) Emit(OP_MOVE, dst, n->ival, 0);
        break;
      case N_OUTER: Emit(OP_GETOUTER, dst, n->ival, 0); break;
      case N_ENV: Emit(OP_GETENV, dst, AddConst(n->val), 0); break;
      case N_THIS: if (dst != 0) Emit(OP_MOVE, dst, 0, 0); break;
      case N_BASE: Emit(OP_BASE, dst, 0, 0); break;
      case N_ROOT: Emit(OP_LOADROOT, dst, 0, 0); break;
      case N_MEMBER: {
        // a.b.c ... and f().g: the object computes in the target itself (when that is no
        // local), so that a chain needs no more registers.
        int o;
        if ((n->a->kind == N_MEMBER || n->a->kind == N_CALL) && !IsLocalReg(dst)) {
          CompileExpr(n->a, dst);
          o = dst;
        } else {
          o = ExprReg(n->a);
        }
        uint8_t k = 0;
        int key = ExprRK(n->b, k, 2);
        Emit(OP_GET, dst, o, key, k);
        break;
      }
      case N_CALL: CompileCall(n, dst, false); break;
      case N_UNARY: {
        int r = ExprReg(n->a);
        Emit((uint8_t)n->op, dst, r, 0);
        break;
      }
      case N_BINARY: {
        if (n->a->kind == N_BINARY) {
          CompileChain(n, dst);
          break;
        }
        uint8_t k = 0;
        int b = ExprRK(n->a, k, 1);
        int c = ExprRK(n->b, k, 2);
        Emit((uint8_t)n->op, dst, b, c, k);
        break;
      }
      case N_AND:
      case N_OR: {
        CompileExpr(n->a, dst);
        fs_->freereg = save;
        int j = EmitJump(n->kind == N_AND ? OP_JZ : OP_JNZ, dst);
        CompileExpr(n->b, dst);
        PatchHere(j);
        break;
      }
      case N_TERNARY: {
        int jf = CondJump(n->a, false);
        fs_->freereg = save;
        CompileExpr(n->b, dst);
        int je = EmitJump();
        PatchHere(jf);
        CompileExpr(n->c, dst);
        PatchHere(je);
        break;
      }
      case N_ASSIGN: CompileAssign(n, dst); break;
      case N_INC: CompileInc(n, dst); break;
      case N_TABLE: {
        Emit(OP_NEWTABLE, dst, (int)std::min<size_t>(n->list.size() / 2, 0xFFFF), 0);
        for (size_t i = 0; i + 1 < n->list.size(); i += 2) {
          uint8_t k = 0;
          int key = ExprRK(n->list[i], k, 1);
          int val = ExprRK(n->list[i + 1], k, 2);
          Emit(OP_NEWSLOT, dst, key, val, k);
          fs_->freereg = save;
        }
        break;
      }
      case N_ARRAY: {
        Emit(OP_NEWARRAY, dst, (int)std::min<size_t>(n->list.size(), 0xFFFF), 0);
        for (Node *item : n->list) {
          uint8_t k = 0;
          int val = ExprRK(item, k, 1);
          Emit(OP_APPEND, dst, val, 0, k);
          fs_->freereg = save;
        }
        break;
      }
      case N_FUNC: {
        int first = fs_->freereg;
        for (Node *d : n->list) CompileExpr(d, AllocReg());
        Emit(OP_CLOSURE, dst, n->ival, first);
        break;
      }
      case N_CLASS: CompileClass(n, dst); break;
      case N_TYPEOF: Emit(OP_TYPEOF, dst, ExprReg(n->a), 0); break;
      case N_CLONE: Emit(OP_CLONE, dst, ExprReg(n->a), 0); break;
      case N_RESUME: Emit(OP_RESUME, dst, ExprReg(n->a), 0); break;
      case N_DELETE: {
        int o = ExprReg(n->a->a);
        uint8_t k = 0;
        int key = ExprRK(n->a->b, k, 2);
        Emit(OP_DELETE, dst, o, key, k);
        break;
      }
      case N_COMMA:
        for (size_t i = 0; i + 1 < n->list.size(); ++i) {
          CompileEffect(n->list[i]);
          fs_->freereg = save;
        }
        CompileExpr(n->list.back(), dst);
        break;
    }
    fs_->freereg = save;
  }
  // A chain such as a + b + c + ... leans left: it is computed in one register from its leftmost
  // operand on, so that its length needs neither more registers nor recursion (3.0 takes
  // thousands of terms). The register is a temporary: a local the terms read stays as it was.
  void CompileChain(Node *n, int dst) {
    std::vector<Node *> chain;
    for (Node *x = n; x->kind == N_BINARY; x = x->a) chain.push_back(x);
    int acc = IsLocalReg(dst) ? AllocReg() : dst;
    int save = fs_->freereg;
    uint8_t k = 0;
    int b = ExprRK(chain.back()->a, k, 1);
    for (size_t i = chain.size(); i-- > 0;) {
      Node *step = chain[i];
      int c = ExprRK(step->b, k, 2);
      Emit((uint8_t)step->op, acc, b, c, k);
      fs_->freereg = save;
      b = acc;
      k = 0;
    }
    if (acc != dst) Emit(OP_MOVE, dst, acc, 0);
  }
  // Evaluates an expression whose value is not used.
  void CompileEffect(Node *n) {
    int save = fs_->freereg;
    switch (n->kind) {
      case N_ASSIGN: CompileAssign(n, -1); break;
      case N_INC: CompileInc(n, -1); break;
      case N_CALL: CompileCall(n, -1, false); break;
      case N_COMMA:
        for (Node *e : n->list) CompileEffect(e);
        break;
      default: CompileExpr(n, AllocReg()); break;
    }
    fs_->freereg = save;
  }
  static uint8_t CompoundOp(int tok) {
    switch (tok) {
      case TK_PLUSEQ: return OP_ADD;
      case TK_MINUSEQ: return OP_SUB;
      case TK_MULEQ: return OP_MUL;
      case TK_DIVEQ: return OP_DIV;
      default: return OP_MOD;
    }
  }
  void CompileAssign(Node *n, int dst) {
    int save = fs_->freereg;
    Node *lhs = n->a;
    int op = n->op;
    bool plain = op == '=' || op == TK_NEWSLOT;
    switch (lhs->kind) {
      case N_THIS:
      case N_LOCAL: {
        int reg = lhs->kind == N_THIS ? ThisWritten() : lhs->ival;
        if (plain) {
          CompileInto(n->b, reg);
        } else {
          uint8_t k = 0;
          int c = ExprRK(n->b, k, 2);
          Emit(CompoundOp(op), reg, reg, c, k);
        }
        if (dst >= 0 && dst != reg) Emit(OP_MOVE, dst, reg, 0);
        break;
      }
      case N_OUTER: {
        int t = dst >= 0 ? dst : AllocReg();
        if (plain) {
          CompileInto(n->b, t);
        } else {
          Emit(OP_GETOUTER, t, lhs->ival, 0);
          uint8_t k = 0;
          int c = ExprRK(n->b, k, 2);
          Emit(CompoundOp(op), t, t, c, k);
        }
        Emit(OP_SETOUTER, lhs->ival, t, 0);
        break;
      }
      case N_ENV: {
        int t = dst >= 0 ? dst : AllocReg();
        int key = AddConst(lhs->val);
        if (plain) {
          CompileInto(n->b, t);
        } else {
          Emit(OP_GETENV, t, key, 0);
          uint8_t k = 0;
          int c = ExprRK(n->b, k, 2);
          Emit(CompoundOp(op), t, t, c, k);
        }
        Emit(op == TK_NEWSLOT ? OP_NEWSLOTENV : OP_SETENV, t, key, 0);
        break;
      }
      case N_MEMBER: {
        int o = ExprReg(lhs->a);
        uint8_t k = 0;
        int key = ExprRK(lhs->b, k, 1);
        int val;
        if (plain) {
          if (dst >= 0) {
            CompileInto(n->b, dst);
            val = dst;
          } else {
            val = ExprRK(n->b, k, 2);
          }
        } else {
          int t = dst >= 0 && !IsLocalReg(dst) ? dst : AllocReg();
          Emit(OP_GET, t, o, key, (uint8_t)((k & 1) << 1));
          uint8_t k2 = 0;
          int c = ExprRK(n->b, k2, 2);
          Emit(CompoundOp(op), t, t, c, k2);
          val = t;
        }
        Emit(op == TK_NEWSLOT ? OP_NEWSLOT : OP_SET, o, key, val, k);
        if (dst >= 0 && val != dst) Emit(OP_MOVE, dst, val, 0);
        break;
      }
      default: Error("can't assign expression");
    }
    fs_->freereg = save;
  }
  // Register 0 of a function that assigns to 'this'; a constructor that does so is called apart
  // from the interpreter loop, which would otherwise give back the new 'this'.
  int ThisWritten() {
    fs_->proto->thiswritten = true;
    return 0;
  }
  void CompileInc(Node *n, int dst) {
    int save = fs_->freereg;
    Node *lhs = n->a;
    bool prefix = n->ival != 0;
    int delta = n->op & 0xFFFF;
    if (lhs->kind == N_LOCAL || lhs->kind == N_THIS) {
      int reg = lhs->kind == N_THIS ? ThisWritten() : lhs->ival;
      if (dst >= 0 && !prefix) {
        Emit(OP_PINC, dst, reg, delta);
      } else {
        Emit(OP_INC, reg, reg, delta);
        if (dst >= 0) Emit(OP_MOVE, dst, reg, 0);
      }
      fs_->freereg = save;
      return;
    }
    int t = AllocReg();
    int o = 0, key = 0;
    uint8_t k = 0;
    switch (lhs->kind) {
      case N_OUTER: Emit(OP_GETOUTER, t, lhs->ival, 0); break;
      case N_ENV: key = AddConst(lhs->val); Emit(OP_GETENV, t, key, 0); break;
      default:
        o = ExprReg(lhs->a);
        key = ExprRK(lhs->b, k, 1);
        Emit(OP_GET, t, o, key, (uint8_t)((k & 1) << 1));
        break;
    }
    if (dst >= 0 && !prefix) Emit(OP_PINC, dst, t, delta);
    else Emit(OP_INC, t, t, delta);
    switch (lhs->kind) {
      case N_OUTER: Emit(OP_SETOUTER, lhs->ival, t, 0); break;
      case N_ENV: Emit(OP_SETENV, t, key, 0); break;
      default: Emit(OP_SET, o, key, t, k); break;
    }
    if (dst >= 0 && prefix) Emit(OP_MOVE, dst, t, 0);
    fs_->freereg = save;
  }
  int CompileCall(Node *n, int dst, bool tail) {
    int save = fs_->freereg;
    int base = (dst >= 0 && dst == fs_->freereg - 1 && !IsLocalReg(dst)) ? dst : AllocReg();
    fs_->freereg = base + 1;
    Node *fn = n->a;
    if (fn->kind == N_MEMBER && fn->a->kind == N_CALL) {
      // f().g(): the inner call runs in this call's own slots, so a chain needs no more registers
      CompileExpr(fn->a, base);
      AllocReg();  // this
      Emit(OP_MOVE, base + 1, base, 0);
    } else {
      AllocReg();  // this
      if (fn->kind == N_MEMBER) CompileExpr(fn->a, base + 1);
    }
    if (fn->kind == N_MEMBER) {
      uint8_t k = 0;
      int key = ExprRK(fn->b, k, 2);
      // this.f() reads f from register 0, so that a missing f comes from the root table
      Emit(OP_GET, base, fn->a->kind == N_THIS ? 0 : base + 1, key, k);
      if (fn->a->kind == N_BASE) Emit(OP_MOVE, base + 1, 0, 0);
      fs_->freereg = base + 2;
    } else {
      CompileExpr(fn, base);
      Emit(OP_MOVE, base + 1, 0, 0);
    }
    for (Node *arg : n->list) {
      int r = AllocReg();
      CompileExpr(arg, r);
      fs_->freereg = r + 1;
    }
    if (tail)
      Emit(OP_TAILCALL, base, (int)n->list.size() + 1, 0);
    else
      Emit(OP_CALL, base, (int)n->list.size() + 1, dst >= 0 ? 1 : 0);
    if (dst >= 0 && dst != base) Emit(OP_MOVE, dst, base, 0);
    fs_->freereg = save;
    return base;
  }
  void CompileClass(Node *n, int dst) {
    int save = fs_->freereg;
    int base = n->a ? ExprReg(n->a) : 0xFFFF;
    int attrs = n->c ? ExprReg(n->c) : 0xFFFF;
    Emit(OP_NEWCLASS, dst, base, attrs);
    fs_->freereg = save;
    for (ClassMemberNode &m : n->members) {
      uint8_t k = 0;
      int key = ExprRK(m.key, k, 1);
      int val = ExprRK(m.val, k, 2);
      k |= 16;  // a member of the class body
      if (m.isstatic) k |= 4;
      int ar = 0;
      if (m.attrs) {
        ar = ExprReg(m.attrs);
        k |= 8;
      }
      Emit(OP_NEWSLOT, dst, key, val, k);
      if (m.attrs) Emit(OP_LOADNULL, ar, 0, 0);  // carries the attributes register; never executed
      fs_->freereg = save;
    }
  }
  // Emits a jump taken when the condition's truth equals 'when'; returns its pc for patching.
  int CondJump(Node *n, bool when) {
    int save = fs_->freereg;
    if (n->kind == N_UNARY && n->op == OP_NOT) {
      int j = CondJump(n->a, !when);
      fs_->freereg = save;
      return j;
    }
    if (n->kind == N_BINARY && n->op >= OP_EQ && n->op <= OP_GE) {
      static const uint8_t kinds[] = {CMP_EQ, CMP_NE, CMP_LT, CMP_LE, CMP_GT, CMP_GE};
      uint8_t k = 0;
      int b = ExprRK(n->a, k, 1);
      int c = ExprRK(n->b, k, 2);
      Emit(OP_JCMP, kinds[n->op - OP_EQ] | (when ? 0x100 : 0), b, c, k);
      int j = EmitJump();
      fs_->freereg = save;
      return j;
    }
    int r = ExprReg(n);
    int j = EmitJump(when ? OP_JNZ : OP_JZ, r);
    fs_->freereg = save;
    return j;
  }
  // A chunk's own return of a call stays an ordinary call, so its frame and locals still show
  // in an error report and to getstackinfos.
  void ReturnExpr(Node *e) {
    if (e->kind == N_CALL && fs_->parent && fs_->ntraps == 0 && !fs_->proto->generator) {
      int base = CompileCall(e, -1, true);
      Emit(OP_RETURN, base, 1, 0);  // reached when the callee was not a script function
      return;
    }
    int save = fs_->freereg;
    int r = ExprReg(e);
    Emit(OP_RETURN, r, 1, 0);
    fs_->freereg = save;
  }

  // ---------------------------------------------------------------- statements
  void Statement() {
    DepthGuard g(this);
    StatementEnd end{this};
    // The line where the statement's first token ends, as 3.0 names it: a verbatim string
    // written over several lines names its last line.
    fs_->curline = lex_.line;
    LineOp(lex_.line, false);
    switch (lex_.token) {
      case ';':
        Lex();
        OwnSemicolon();
        return;
      case TK_IF: IfStatement(); return;
      case TK_WHILE: WhileStatement(); return;
      case TK_DO: DoWhileStatement(); return;
      case TK_FOR: ForStatement(); return;
      case TK_FOREACH: ForeachStatement(); return;
      case TK_SWITCH: SwitchStatement(); return;
      case TK_LOCAL: LocalStatement(); return;
      case TK_RETURN: {
        Lex();
        if (IsEndOfStatement()) {
          Emit(OP_RETURN, 0, 0, 0);
        } else {
          ReturnExpr(CommaExpr());
        }
        return;
      }
      case TK_YIELD: {
        Lex();
        fs_->proto->generator = true;
        if (IsEndOfStatement()) {
          Emit(OP_YIELD, 0, 0, 0);
        } else {
          int save = fs_->freereg;
          int r = ExprReg(CommaExpr());
          Emit(OP_YIELD, r, 1, 0);
          fs_->freereg = save;
        }
        return;
      }
      case TK_BREAK:
      case TK_CONTINUE: {
        bool isbreak = lex_.token == TK_BREAK;
        LoopInfo *loop = nullptr;
        for (int i = (int)fs_->loops.size() - 1; i >= 0; --i) {
          if (isbreak || !fs_->loops[i].isswitch) {
            loop = &fs_->loops[i];
            break;
          }
        }
        if (!loop) Error(isbreak ? "'break' has to be in a loop block" : "'continue' has to be in a loop block");
        Lex();
        if (fs_->ntraps > loop->ntraps) Emit(OP_POPTRAP, fs_->ntraps - loop->ntraps, 0, 0);
        Emit(OP_CLOSE, loop->closereg, 0, 0);
        int j = EmitJump();
        (isbreak ? loop->breaks : loop->continues).push_back(j);
        return;
      }
      case TK_FUNCTION: FunctionStatement(); return;
      case TK_CLASS: ClassStatement(); return;
      case TK_ENUM: EnumStatement(); return;
      case TK_CONST: ConstStatement(); EndStatement(); return;
      case '{': {
        Lex();
        int first = NumLocalRegs();
        while (lex_.token != '}') ListedStatement();
        Lex();
        EndScope(first);
        OwnSemicolon();
        return;
      }
      case TK_TRY: TryStatement(); return;
      case TK_THROW: {
        Lex();
        int save = fs_->freereg;
        int r = ExprReg(CommaExpr());
        Emit(OP_THROW, r, 0, 0);
        fs_->freereg = save;
        return;
      }
      default:
        break;
    }
    Node *e = CommaExpr();
    CompileEffect(e);
  }
  // A statement in its own scope (the body of if, while...).
  void ScopedStatement() {
    int first = NumLocalRegs();
    Statement();
    EndScope(first);
  }
  void IfStatement() {
    Lex();
    Expect('(');
    Node *c = CommaExpr();
    Expect(')');
    int jf = CondJump(c, false);
    ScopedStatement();
    if (lex_.token != '}' && lex_.token != TK_ELSE) EndStatement();
    if (lex_.token == TK_ELSE) {
      int je = EmitJump();
      PatchHere(jf);
      Lex();
      ScopedStatement();
      EndStatement();
      PatchHere(je);
    } else {
      PatchHere(jf);
    }
  }
  void BeginLoop(bool isswitch) {
    fs_->loops.push_back({{}, {}, fs_->ntraps, NumLocalRegs(), isswitch});
  }
  void EndLoop(int continuetarget, int breaktarget) {
    LoopInfo loop = std::move(fs_->loops.back());
    fs_->loops.pop_back();
    for (int j : loop.breaks) PatchTo(j, breaktarget);
    for (int j : loop.continues) PatchTo(j, continuetarget);
  }
  // Loops test their condition at the bottom: one jump per iteration fewer.
  void WhileStatement() {
    int line = fs_->curline;
    Lex();
    Expect('(');
    Node *c = CommaExpr();
    Expect(')');
    int jcond = EmitJump();
    int body = Pc();
    BeginLoop(false);
    ScopedStatement();
    int cond = Pc();
    PatchHere(jcond);
    fs_->curline = line;  // the condition is the while's, though its code comes after the body
    PatchTo(CondJump(c, true), body);
    EndLoop(cond, Pc());
  }
  void DoWhileStatement() {
    Lex();
    int start = Pc();
    BeginLoop(false);
    ScopedStatement();
    if (lex_.token != TK_WHILE) Error("expected 'while'");
    fs_->curline = lex_.tokline;
    Lex();
    int condpc = Pc();
    Expect('(');
    Node *c = CommaExpr();
    Expect(')');
    int jt = CondJump(c, true);
    PatchTo(jt, start);
    EndLoop(condpc, Pc());
  }
  void ForStatement() {
    int line = fs_->curline;
    Lex();
    int first = NumLocalRegs();
    Expect('(');
    if (lex_.token == TK_LOCAL) {
      LocalStatement();
    } else if (lex_.token != ';') {
      CompileEffect(CommaExpr());
    }
    Expect(';');
    Node *cond = lex_.token != ';' ? CommaExpr() : nullptr;
    Expect(';');
    int stepline = lex_.tokline;
    Node *step = lex_.token != ')' ? CommaExpr() : nullptr;
    Expect(')');
    int jcond = EmitJump();
    int body = Pc();
    BeginLoop(false);
    ScopedStatement();
    int cont = Pc();
    fs_->curline = stepline;
    if (step && cond && FusedStep(step, cond, jcond, body, line)) {
      EndLoop(cont, Pc());
      EndScope(first);
      return;
    }
    if (step) CompileEffect(step);
    PatchHere(jcond);
    fs_->curline = line;  // the condition is the for's, though its code comes after the body
    if (cond) PatchTo(CondJump(cond, true), body);
    else JumpBack(body);
    EndLoop(cont, Pc());
    EndScope(first);
  }
  // 'i++' (or --) as the step with 'i < limit' (or <=, >, >=, !=) as the condition becomes one
  // instruction that steps and tests; the first test still runs as an ordinary compare.
  bool FusedStep(Node *step, Node *cond, int jcond, int body, int line) {
    if (step->kind != N_INC || step->a->kind != N_LOCAL) return false;
    if (cond->kind != N_BINARY || cond->a->kind != N_LOCAL || cond->a->ival != step->a->ival) return false;
    uint8_t kind;
    switch (cond->op) {
      case OP_LT: kind = CMP_LT; break;
      case OP_LE: kind = CMP_LE; break;
      case OP_GT: kind = CMP_GT; break;
      case OP_GE: kind = CMP_GE; break;
      case OP_NE: kind = CMP_NE; break;
      default: return false;
    }
    // Only a constant or a local limit: one that needs computing each time (a call, a member)
    // stays an ordinary compare, and no code for it is emitted here.
    Node *lim = cond->b;
    if (IsConstant(lim) ? AddConst(ConstValue(lim)) > 0xFFFF : lim->kind != N_LOCAL && lim->kind != N_THIS)
      return false;
    int save = fs_->freereg;
    uint8_t k = 0;
    int limit = ExprRK(lim, k, 1);
    Emit(OP_FORINC, step->a->ival, limit, kind | (step->op < 0 ? 0x100 : 0), k);
    PatchTo(EmitJump(), body);
    PatchHere(jcond);
    fs_->curline = line;
    PatchTo(CondJump(cond, true), body);
    fs_->freereg = save;
    return true;
  }
  void ForeachStatement() {
    Lex();
    Expect('(');
    SQObjectPtr keyname, valname = ExpectIdent();
    if (lex_.token == ',') {
      Lex();
      keyname = valname;
      valname = ExpectIdent();
    }
    if (lex_.token != TK_IN) Error("expected 'in'");
    Lex();
    int first = NumLocalRegs();
    Node *e = CommaExpr();
    Expect(')');
    int base = DeclareLocal(MakeString(ss_, "@container@"), true);
    // A loop over a local walks the local itself, with no copy: each step reads it again, so a
    // body that assigns to it goes on in the new container from the step it has reached.
    int walked = LocalOf(e);
    if (walked < 0) CompileExpr(e, base);
    else if (e->kind != N_LOCAL && e->kind != N_THIS) CompileEffect(e);
    DeclareLocal(keyname._type == OT_NULL ? MakeString(ss_, "@INDEX@") : keyname);
    DeclareLocal(valname);
    DeclareLocal(MakeString(ss_, "@ITERATOR@"));
    int iterinfo = fs_->locals.back().infoindex;
    Emit(OP_LOADNULL, base + 1, 3, 0);
    int loop = Pc();
    int jexit = EmitSBX(OP_FOREACH, base, 0);
    fs_->proto->code[(size_t)jexit].k = (uint8_t)(walked + 1);  // below base, so below 253
    BeginLoop(false);
    // The key and value are one pair of locals for the whole loop: closures made in the body
    // share them and see the values they hold last; they close when the loop's scope ends.
    fs_->loops.back().closereg = base + 4;
    bool barelocal = lex_.token == TK_LOCAL;
    int bodyfirst = NumLocalRegs();
    Statement();
    // Error reports and getlocal list the iterator only when the container is read from a local
    // as it stands; for any other container 3.0 loses the debug information of the last local
    // the loop's own scope declared: the iterator, or the last name a bare 'local' body declares.
    if (walked < 0) {
      bool bodyname = barelocal && NumLocalRegs() > bodyfirst;
      HideLocal(bodyname ? fs_->locals.back().infoindex : iterinfo);
    }
    EndScope(bodyfirst);
    int cont = Pc();
    JumpBack(loop);
    PatchHere(jexit);
    EndLoop(cont, Pc());
    EndScope(first);
  }
  void SwitchStatement() {
    Lex();
    Expect('(');
    int save = fs_->freereg;
    int first = NumLocalRegs();
    int val = DeclareLocal(MakeString(ss_, "@switch@"), true);
    CompileExpr(CommaExpr(), val);
    Expect(')');
    Expect('{');
    BeginLoop(true);
    int pendingtest = -1;  // jump from a failed test to the next test
    int fallthrough = -1;  // jump from the end of a body to the next body
    while (lex_.token == TK_CASE) {
      if (pendingtest >= 0) fs_->curline = lex_.tokline;  // a case after a body: at its own line
      Lex();
      if (pendingtest >= 0) PatchHere(pendingtest);
      Node *c = Exp();
      Expect(':');
      uint8_t k = 0;
      int tsave = fs_->freereg;
      int cr = ExprRK(c, k, 2);
      Emit(OP_JCMP, CMP_EQ, val, cr, k);
      fs_->freereg = tsave;
      pendingtest = EmitJump();
      if (fallthrough >= 0) PatchHere(fallthrough);
      int bfirst = NumLocalRegs();
      while (lex_.token != TK_CASE && lex_.token != TK_DEFAULT && lex_.token != '}') ListedStatement();
      EndScope(bfirst);
      fallthrough = EmitJump();
    }
    if (pendingtest >= 0) PatchHere(pendingtest);
    if (fallthrough >= 0) PatchHere(fallthrough);
    if (lex_.token == TK_DEFAULT) {
      Lex();
      Expect(':');
      int bfirst = NumLocalRegs();
      while (lex_.token != '}' && lex_.token != TK_CASE && lex_.token != TK_DEFAULT) ListedStatement();
      EndScope(bfirst);
    }
    Expect('}');  // a case after the default is refused here
    EndLoop(Pc(), Pc());
    EndScope(first);
    fs_->freereg = save;
  }
  void LocalStatement() {
    Lex();
    if (lex_.token == TK_FUNCTION) {
      Lex();
      SQObjectPtr name = ExpectIdent();
      // The local exists only after its function: a name in the body is looked up in the environment.
      int reg = fs_->freereg;
      if (reg != NumLocalRegs()) Error("internal register mismatch");
      AllocReg();
      CompileExpr(FunctionExpr(name, false), reg);
      fs_->freereg = reg;
      DeclareLocal(name);
      return;
    }
    if (lex_.token == TK_CLASS) Error("cannot declare a local class this way");
    do {
      SQObjectPtr name = ExpectIdent();
      int reg = fs_->freereg;
      if (reg != NumLocalRegs()) Error("internal register mismatch");
      AllocReg();
      if (lex_.token == '=') {
        Lex();
        CompileExpr(Exp(), reg);
      } else {
        Emit(OP_LOADNULL, reg, 1, 0);
      }
      fs_->freereg = reg;
      DeclareLocal(name);
      if (lex_.token != ',') break;
      Lex();
    } while (true);
  }
  void FunctionStatement() {
    Lex();
    SQObjectPtr name = ExpectIdent();
    // The function (or the owner of a t::m function) goes to the environment, even where a
    // local of that name exists.
    Node *target = NewNode(N_ENV);
    target->val = name;
    while (lex_.token == TK_DOUBLE_COLON) {
      Lex();
      name = ExpectIdent();
      target = NewNode(N_MEMBER, target, StrNode(name));
    }
    Node *f = FunctionExpr(name, false);
    Node *assign = NewNode(N_ASSIGN);
    assign->op = TK_NEWSLOT;
    assign->a = target;
    assign->b = f;
    CompileEffect(assign);
  }
  void ClassStatement() {
    Lex();
    // The name is an expression that must name a slot: A, A.B, ::A, this.A ...
    Node *target = Postfix(Factor());
    if (target->kind == N_LOCAL || target->kind == N_OUTER)
      Error("cannot create a class in a local with the syntax(class <local>)");
    if (!IsLValue(target)) Error("invalid class name");
    Node *c = ClassExpr();
    Node *assign = NewNode(N_ASSIGN);
    assign->op = TK_NEWSLOT;
    assign->a = target;
    assign->b = c;
    CompileEffect(assign);
  }
  SQObjectPtr ConstantLiteral() {
    bool neg = false;
    if (lex_.token == '-') {
      neg = true;
      Lex();
    }
    SQObjectPtr v;
    switch (lex_.token) {
      case TK_INTEGER: v = SQObjectPtr::Int(neg ? (int32_t)(0u - (uint32_t)lex_.ivalue) : lex_.ivalue); break;
      case TK_FLOAT: v = SQObjectPtr::Float(neg ? -lex_.fvalue : lex_.fvalue); break;
      case TK_STRING_LITERAL:
        if (neg) Error("scalar expected : integer,float");
        v = MakeString(ss_, lex_.svalue.data(), (SQInteger)lex_.svalue.size());
        break;
      default: Error(neg ? "scalar expected : integer,float" : "scalar expected : integer,float or string");
    }
    Lex();
    return v;
  }
  SQTable *ConstTable() {
    if (ss_->consttable._type != OT_TABLE) Error("the const table is not a table");
    return _table(ss_->consttable);
  }
  void ConstStatement() {
    Lex();
    SQObjectPtr name = ExpectIdent();
    Expect('=');
    SQObjectPtr v = ConstantLiteral();
    ConstTable()->NewSlot(name, v);
  }
  void EnumStatement() {
    Lex();
    SQObjectPtr name = ExpectIdent();
    Expect('{');
    SQObjectPtr table(new SQTable(ss_, 0));
    SQInteger next = 0;  // counts the members without a value only
    while (lex_.token != '}') {
      SQObjectPtr key = ExpectIdent();
      SQObjectPtr v;
      if (lex_.token == '=') {
        Lex();
        v = ConstantLiteral();
      } else {
        v = SQObjectPtr::Int(next++);
      }
      _table(table)->NewSlot(key, v);
      if (lex_.token == ',') Lex();
    }
    Lex();
    ConstTable()->NewSlot(name, table);
  }
  void TryStatement() {
    Lex();
    int first = NumLocalRegs();
    int reg = fs_->freereg;
    AllocReg();
    fs_->freereg = reg;
    int trap = EmitSBX(OP_PUSHTRAP, reg, 0);
    fs_->ntraps++;
    ScopedStatement();
    fs_->ntraps--;
    Emit(OP_POPTRAP, 1, 0, 0);
    int jend = EmitJump();
    PatchHere(trap);
    if (lex_.token != TK_CATCH) Error("expected 'catch'");
    Lex();
    Expect('(');
    SQObjectPtr name = ExpectIdent();
    Expect(')');
    DeclareLocal(name);
    ScopedStatement();
    EndScope(first);
    PatchHere(jend);
  }
};

}  // namespace

bool Compile(SQVM *v, const char *src, SQInteger len, const char *sourcename, bool raiseerror, SQObjectPtr &out) {
  Compiler c(v, src, len, sourcename);
  std::string err;
  int line = 0, col = 0;
  if (c.Run(out, err, line, col)) return true;
  if (raiseerror && v->ss->compilererror) v->ss->compilererror(v, err.c_str(), sourcename, line, col);
  v->lasterror = MakeString(v->ss, err.c_str());
  return false;
}
