/* The shader assembly language. Bison generates the LALR(1) tables from this file at build time
   (see CMakeLists.txt). The parser is reentrant: its stacks live in the call, its tokens come
   from the assembler it is given. Its state stack holds 500 entries, and since the statement
   lists are right-recursive each statement keeps one entry until the end of the source, which
   bounds how long a shader can be (495 single-source instructions). Semantic values travel on
   the assembler's own stacks, not on the parser's value stack.

   States take their default reduction whatever the lookahead, so a statement is complete (and
   written) before a token that cannot follow it is reported. */
%{
#include "zolk/shader/shader_assembler.h"

/* Bison reports exhaustion when a push fills the stack, so one more entry than the 500 usable
   ones; the stack never grows, it lives in the parser's frame. The message is the one a yacc
   stack overflow has always given. */
#define YYINITDEPTH 501
#define YYMAXDEPTH 501
#define YY_(message) (__builtin_strcmp(message, "memory exhausted") == 0 ? "yacc stack overflow" : message)
/* Every action is followed by the check of the assembler's stacks. */
#define ACT(call)                                                                                                      \
    do {                                                                                                               \
        assembler->call;                                                                                               \
        assembler->CheckStacks();                                                                                      \
    } while (0)
%}

%define api.pure full
%define api.prefix {zolk_shader_}
%define parse.error simple
%define lr.default-reduction most
%parse-param { zolk::ShaderAssembler* assembler }
%lex-param { zolk::ShaderAssembler* assembler }

%token TK_VS 257 TK_PS 258 TK_DEF 259
%token TK_OP0 260 TK_OP1 261 TK_OP2 262 TK_OP3 263 TK_OP4 264
%token TK_IDENT 265 TK_INTEGER 266 TK_FLOAT 267 TK_ENDMARK 268

%code {
int zolk_shader_lex(ZOLK_SHADER_STYPE* value, zolk::ShaderAssembler* assembler);
void zolk_shader_error(zolk::ShaderAssembler* assembler, const char* message);
}

%start program

%%

program
    : header TK_ENDMARK
    | header body TK_ENDMARK
    ;

header
    : TK_VS '.' integer '.' integer { ACT(OnHeader(false)); }
    | TK_PS '.' integer '.' integer { ACT(OnHeader(true)); }
    ;

body
    : instructions
    | definitions instructions
    ;

definitions
    : definition
    | definition definitions
    ;

definition
    : def register ',' value ',' value ',' value ',' value { ACT(OnDefinition()); }
    ;

def
    : TK_DEF { ACT(OnDefKeyword()); }
    ;

instructions
    : instruction
    | instruction instructions
    ;

instruction
    : op0 { ACT(OnInstruction(0)); }
    | op1 destination { ACT(OnInstruction(1)); }
    | op2 destination ',' source { ACT(OnInstruction(2)); }
    | op3 destination ',' source ',' source { ACT(OnInstruction(3)); }
    | op4 destination ',' source ',' source ',' source { ACT(OnInstruction(4)); }
    ;

op0 : TK_OP0 { ACT(OnOpcode(false)); } | '+' TK_OP0 { ACT(OnOpcode(true)); } ;
op1 : TK_OP1 { ACT(OnOpcode(false)); } | '+' TK_OP1 { ACT(OnOpcode(true)); } ;
op2 : TK_OP2 { ACT(OnOpcode(false)); } | '+' TK_OP2 { ACT(OnOpcode(true)); } ;
op3 : TK_OP3 { ACT(OnOpcode(false)); } | '+' TK_OP3 { ACT(OnOpcode(true)); } ;
op4 : TK_OP4 { ACT(OnOpcode(false)); } | '+' TK_OP4 { ACT(OnOpcode(true)); } ;

destination
    : register { ACT(OnFullMask()); }
    | register '.' ident { ACT(OnMask()); }
    ;

source
    : operand { ACT(OnSource()); }
    | '-' operand { ACT(OnNegatedSource()); }
    | TK_INTEGER '-' operand { ACT(OnComplementSource()); }
    ;

operand
    : register { ACT(OnNoSwizzle()); }
    | register '.' ident { ACT(OnSwizzle()); }
    ;

register
    : ident { ACT(OnRegister()); }
    | ident '[' index ']' { ACT(OnIndexedRegister()); }
    ;

index
    : operand { ACT(OnIndexRegister(false)); }
    | integer { ACT(OnIndexInteger(false)); }
    | operand '+' index { ACT(OnIndexRegister(true)); }
    | integer '+' index { ACT(OnIndexInteger(true)); }
    ;

value
    : integer { ACT(OnValue(1, true)); }
    | '+' integer { ACT(OnValue(1, true)); }
    | '-' integer { ACT(OnValue(-1, true)); }
    | float { ACT(OnValue(1, false)); }
    | '+' float { ACT(OnValue(1, false)); }
    | '-' float { ACT(OnValue(-1, false)); }
    ;

ident : TK_IDENT { ACT(OnIdent()); } ;
integer : TK_INTEGER { ACT(OnInteger()); } ;
float : TK_FLOAT { ACT(OnFloat()); } ;

%%

static_assert(int(TK_VS) == int(zolk::kTokenVs) && int(TK_ENDMARK) == int(zolk::kTokenEndMark) &&
              int(TK_FLOAT) == int(zolk::kTokenFloat));

int zolk_shader_lex(ZOLK_SHADER_STYPE*, zolk::ShaderAssembler* assembler) { return assembler->NextToken(); }

void zolk_shader_error(zolk::ShaderAssembler* assembler, const char* message) { assembler->Report("%s", message); }

int zolk::ShaderAssembler::Parse() { return zolk_shader_parse(this) == 0 ? 0 : 1; }
