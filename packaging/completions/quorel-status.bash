# bash completion for quorel-status
_quorel_status() {
  local cur prev words cword
  _init_completion || return

  case $prev in
    --uf | -u)
      COMPREPLY=($(compgen -W 'AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS SC SE SP TO' -- "${cur^^}"))
      return ;;
    --ambiente | -a)
      COMPREPLY=($(compgen -W 'producao homologacao' -- "$cur"))
      return ;;
    --familias | -f)
      # The family names as the program's help gives them, from its family table.
      COMPREPLY=($(compgen -W "$(quorel-status --help 2>/dev/null |
        sed -n 's/.*separadas por vírgula: \([A-Za-z0-9,]*\) .*/\1/p' | head -n 1 | tr , ' ')" -- "$cur"))
      return ;;
    --cores)
      COMPREPLY=($(compgen -W 'sim nao auto' -- "$cur"))
      return ;;
    --pfx)
      _filedir '@(pfx|p12|PFX|P12)'
      return ;;
    --senha-arquivo | --servicos | --historico | --metricas-arquivo)
      _filedir
      return ;;
    --config)
      _filedir conf
      return ;;
    --grafico)
      _filedir '@(svg|png)'
      return ;;
    --logs)
      _filedir -d
      return ;;
    --senha-env)
      COMPREPLY=($(compgen -v -- "$cur"))
      return ;;
    --serie | -s)
      # Serial numbers of the store; listing needs no password.
      COMPREPLY=($(compgen -W "$(quorel-status certificados 2>/dev/null | awk 'NR > 1 { print $1 }')" -- "${cur^^}"))
      return ;;
    --tempo-limite | --proxy | --proxy-usuario | --sonda | --concorrencia | --intervalo | --rodadas | \
      --ao-mudar | --metricas | --desde | --ate)
      return ;;
  esac

  local comando="" w
  for w in "${words[@]:1:cword-1}"; do
    case $w in certificados | importar | historico | servicos) comando=$w ;; esac
  done
  case $comando in
    certificados)
      COMPREPLY=($(compgen -W '--json --config --help' -- "$cur"))
      return ;;
    historico)
      COMPREPLY=($(compgen -W '--desde --ate --uf --familias --ambiente --json --csv --planilha --grafico --historico
        --config --help' -- "$cur"))
      return ;;
    servicos)
      COMPREPLY=($(compgen -W '--verificar --json --uf --ambiente --familias --todas-familias --servicos --serie --pfx
        --senha-arquivo --senha-env --tempo-limite --verificar-servidor --proxy --proxy-usuario --logs
        --config --help' -- "$cur"))
      return ;;
    importar)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--senha-arquivo --senha-env --json --config --help' -- "$cur"))
      else
        _filedir '@(pfx|p12|PFX|P12)'
      fi
      return ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--uf --todas-ufs --ambiente --familias --todas-familias --serie --pfx --senha-arquivo --senha-env
      --tempo-limite --verificar-servidor --proxy --proxy-usuario --servicos --logs --sonda --json --cores
      --concorrencia --intervalo --rodadas --historico --sem-historico --ao-mudar --metricas --metricas-arquivo
      --demo --config --version --help' -- "$cur"))
  else
    COMPREPLY=($(compgen -W 'certificados importar historico servicos' -- "$cur"))
  fi
} && complete -F _quorel_status quorel-status
